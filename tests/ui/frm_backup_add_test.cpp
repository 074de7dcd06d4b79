// SPDX-License-Identifier: GPL-3.0-or-later
// The add-job dialog driven through its real widgets, over a real job file.

#include "jobstore/job_actions.h"
#include "jobstore/job_settings.h"
#include "sync/folder_overlap.h"
#include "sync/sync_progress.h"
#include "ui/frm_backup_add.h"
#include "ui/frm_main.h"
#include "ui/qt_text.h"
#include "ui/support/find_control.h"
#include "ui/support/ui_test_support.h"
#include "ui_model/window_texts.h"

#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace varnholt;
using namespace varnholt::ui;
using varnholt::test::FieldText;
using varnholt::test::FindControl;
using varnholt::test::JobsInFile;
using varnholt::test::ModalAnswerer;

class FrmBackupAddTest : public QObject {
    Q_OBJECT

private:
    // Its config folder holds the job file. init wipes that folder, so each test starts with no
    // jobs.
    test::UiEnvironment Environment;
    // The folder that holds the targets: there, so that no target is warned of as offline.
    test::TempFolder Folders;
    // An absolute path under the temporary folder that init creates anew for each test. Targets
    // are built beneath it.
    const QString Nas = ToQString(Folders / "nas");
    // Each test gets a new TDmConfig, so records from an earlier test cannot leak in.
    std::unique_ptr<TDmConfig> Config;
    // The dialog is built over *Config, and cleanup resets it before Config so that it never
    // outlives the table it was given.
    std::unique_ptr<TFrmBackupAdd> Dialog;

    // The default interval "7" is the same value the dialog starts with, so tests that do not care
    // about the interval leave it unchanged.
    void Fill(const QString& source, const QString& target, const QString& interval = "7") {
        FindControl<QLineEdit>(*Dialog, "EdtSourceFolder")->setText(source);
        FindControl<QLineEdit>(*Dialog, "EdtTargetFolder")->setText(target);
        FindControl<QLineEdit>(*Dialog, "EdtInterval")->setText(interval);
    }

private slots:
    void init() {
        // Removes any job file and settings left by the previous test, so a new job always gets ID
        // 1.
        std::filesystem::remove_all(Environment.ConfigFolder());
        std::filesystem::remove_all(Folders / "nas");
        // Recreated empty each time, so the first-mirror question only comes when a test puts
        // files there.
        std::filesystem::create_directories(Folders / "nas");
        // A main window of an earlier test stopped the engine at its end.
        ClearProgress();
        // The order matters: the dialog takes the config by reference, so the config must exist
        // first.
        Config = std::make_unique<TDmConfig>();
        Dialog = std::make_unique<TFrmBackupAdd>(*Config, nullptr);
    }
    void cleanup() {
        Dialog.reset();
        Config.reset();
    }

    // The folder checks the dialog shares with every front end are the job actions' tests;
    // here one of them shows how the dialog refuses, and the rows after it what the dialog adds:
    // the texts kept in their boxes as typed, and its own checks for full paths after the
    // shared ones.
    void foldersAreCheckedInOrder_data() {
        // An empty message means the add is expected to succeed. The two stored columns then hold
        // the paths as written to the job file, and are empty otherwise.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedSource");
        QTest::addColumn<QString>("storedTarget");
        const QString inside = ToQString(TargetInsideSourceText);
        const QString shortSource = QString::fromUtf8(SourceTooShortError);
        // Target "/data/backup" lies under source "/data", so a check shared with other front ends
        // refuses it.
        QTest::newRow("target inside source") << "/data"
                                              << "/data/backup" << inside << ""
                                              << "";
        QTest::newRow("blank source") << "   "
                                      << "/srv/backup" << shortSource << ""
                                      << "";
        // "Nas/me " ends with a blank and no folder has that name. The message quotes the path
        // with its blank inside the quotes, so the user can see it.
        QTest::newRow("blank at the end of a folder that is not there")
            << "/home/me" << Nas + "/me "
            << "Target path ends with a blank, and no folder has that name: \"" + Nas + "/me \""
            << ""
            << "";
        // The double blank inside the source is kept as typed. Both paths are stored with a slash
        // added at the end, so "/home/my  me" becomes "/home/my  me/".
        QTest::newRow("blanks inside kept") << "/home/my  me" << Nas + "/my me"
                                            << ""
                                            << "/home/my  me/" << Nas + "/my me/";
        // Relative paths get past the shared checks and are refused by the dialog's own checks,
        // with the ui_model texts.
        QTest::newRow("relative source")
            << "home/me" << Nas + "/me" << ToQString(ui_model::SourceNotFullError) << ""
            << "";
        QTest::newRow("relative target")
            << "/home/me"
            << "srv/nas/me" << ToQString(ui_model::TargetNotFullError) << ""
            << "";
    }
    void foldersAreCheckedInOrder() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(QString, storedSource);
        QFETCH(QString, storedTarget);
        ModalAnswerer boxes;
        // A box is only expected when the add is refused, so one Ok is queued for that case.
        if (!message.isEmpty())
            boxes.Answer(QMessageBox::Ok);
        Fill(source, target);
        QSignalSpy accepted(Dialog.get(), &QDialog::accepted);
        // The click handler is called directly, so the test needs no showing or event loop.
        Dialog->BtnAddClick();
        if (message.isEmpty()) {
            QCOMPARE(boxes.Texts.size(), 0);
            QCOMPARE(accepted.count(), 1);
            auto jobs = JobsInFile();
            QCOMPARE(jobs.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(FieldText(jobs[0], JobField::Source)), storedSource);
            QCOMPARE(QString::fromStdString(FieldText(jobs[0], JobField::Target)), storedTarget);
            // A new job is stored with the status " ", and with ID 1 because init removed every
            // earlier job.
            QCOMPARE(FieldText(jobs[0], JobField::Status), std::string(" "));
            QCOMPARE(FieldText(jobs[0], JobField::ID), std::string("1"));
        } else {
            QCOMPARE(boxes.Texts, QStringList{message});
            QCOMPARE(boxes.Icons[0], QMessageBox::Critical);
            QCOMPARE(boxes.Buttons[0], QMessageBox::Ok);
            QCOMPARE(accepted.count(), 0);
            // A refusal leaves the table in memory untouched as well, not only the file.
            QCOMPARE(Config->KbmBackups.RecordCount(), 0);
            // The boxes keep the texts as typed (a box of blanks alone is emptied), nothing
            // appended.
            auto typed = [](const QString& text) {
                // A box that held only blanks is expected to be emptied, so "   " becomes empty,
                // while "home/me" or "/home/me" stays exactly as typed.
                return text.trimmed().isEmpty() ? QString() : text;
            };
            QCOMPARE(FindControl<QLineEdit>(*Dialog, "EdtSourceFolder")->text(), typed(source));
            QCOMPARE(FindControl<QLineEdit>(*Dialog, "EdtTargetFolder")->text(), typed(target));
        }
    }

    // An interval that is no whole number of days is refused, never read as 7.
    void intervalAndModeAreStored_data() {
        // An empty days column means the interval is refused: one box is expected and no job is
        // written. Otherwise days and mode are the stored field texts.
        QTest::addColumn<QString>("interval");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("mode");
        // Mirror mode is stored as "M" and copy mode as "C", as these rows and the "negative" row
        // show.
        QTest::newRow("14") << "14" << false << "14"
                            << "M";
        QTest::newRow("not a number") << "abc" << false << ""
                                      << "";
        QTest::newRow("weekly") << "weekly" << true << ""
                                << "";
        // The blanks around " 14 " are dropped, and 14 is stored.
        QTest::newRow("blanks around") << " 14 " << false << "14"
                                       << "M";
        QTest::newRow("empty") << "" << true << ""
                               << "";
        // By these rows, "-1" is taken as a whole number of days and stored as "-1", in copy mode.
        QTest::newRow("negative") << "-1" << true << "-1"
                                  << "C";
        QTest::newRow("zero") << "0" << false << "0"
                              << "M";
        // "$1A" is read as hexadecimal: 0x1A = 1*16 + 10 = 26, so "26" is stored.
        QTest::newRow("hexadecimal") << "$1A" << false << "26"
                                     << "M";
    }
    void intervalAndModeAreStored() {
        QFETCH(QString, interval);
        QFETCH(bool, copy);
        QFETCH(QString, days);
        QFETCH(QString, mode);
        ModalAnswerer boxes;
        if (days.isEmpty())
            boxes.Answer(QMessageBox::Ok);
        // The source and target are valid, so only the interval can make the add fail.
        Fill("/home/me", Nas + "/me", interval);
        (copy ? FindControl<QRadioButton>(*Dialog, "RbtModeCopy")
              : FindControl<QRadioButton>(*Dialog, "RbtModeMirror"))
            ->click();
        Dialog->BtnAddClick();
        auto jobs = JobsInFile();
        if (days.isEmpty()) {
            // The refusal names the text as it was typed, passed through IntervalError.
            QCOMPARE(boxes.Texts,
                     QStringList{ToQString(ui_model::IntervalError(interval.toStdString()))});
            QCOMPARE(jobs.size(), std::size_t(0));
            return;
        }
        QCOMPARE(boxes.Texts.size(), 0);
        QCOMPARE(jobs.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(FieldText(jobs[0], JobField::Interval)), days);
        QCOMPARE(QString::fromStdString(FieldText(jobs[0], JobField::Mode)), mode);
        // A new job's LastUpdate is left in the field variant's first alternative, the state the
        // main window's force leaves it in as well.
        QVERIFY(jobs[0][JobField::LastUpdate].index() == 0);
    }

    // The days versions are kept go to the job's settings; keeping none asks first, and No
    // leaves the dialog open with nothing added.
    void keepDaysAreStoredAndNoneAsksFirst_data() {
        QTest::addColumn<QString>("keepDays");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("added");
        // The start value 30 asks nothing and adds the job. 0 asks KeepNoVersionsQuestion: No adds
        // nothing and leaves the dialog open, Yes adds the job.
        QTest::newRow("start value") << "30" << int(QMessageBox::NoButton) << 0 << 1;
        QTest::newRow("none, no") << "0" << int(QMessageBox::No) << 1 << 0;
        QTest::newRow("none, yes") << "0" << int(QMessageBox::Yes) << 1 << 1;
    }
    void keepDaysAreStoredAndNoneAsksFirst() {
        QFETCH(QString, keepDays);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(int, added);
        // Checked before anything is typed: the keep-days box starts at "30".
        QCOMPARE(FindControl<QLineEdit>(*Dialog, "EdtKeepDays")->text(), QStringLiteral("30"));
        ModalAnswerer boxes;
        // An answer is queued only when a question is expected, so any other box would show up in
        // boxes.Texts and fail the count below.
        if (questions > 0)
            boxes.Answer(static_cast<QMessageBox::StandardButton>(answer));
        Fill("/home/me", Nas + "/me");
        FindControl<QLineEdit>(*Dialog, "EdtKeepDays")->setText(keepDays);
        QSignalSpy accepted(Dialog.get(), &QDialog::accepted);
        Dialog->BtnAddClick();
        QCOMPARE(int(boxes.Texts.size()), questions);
        if (questions > 0)
            QCOMPARE(boxes.Texts[0], ToQString(ui_model::KeepNoVersionsQuestion));
        QCOMPARE(accepted.count(), added);
        QCOMPARE(int(JobsInFile().size()), added);
        if (added > 0)
            QCOMPARE(ReadJobSettings(Config->GetCSVPath(), 1).Keep.Days, keepDays.toInt());
    }

    // The two notes show only while mirror mode is checked, and follow each switch between the two
    // modes.
    void mirrorNotesFollowTheMode() {
        Dialog->show();
        QVERIFY(FindControl<QLabel>(*Dialog, "LblInfo")->isVisible() &&
                FindControl<QLabel>(*Dialog, "LblBeCareful")->isVisible());
        QTest::mouseClick(FindControl<QRadioButton>(*Dialog, "RbtModeCopy"), Qt::LeftButton);
        QVERIFY(!FindControl<QLabel>(*Dialog, "LblInfo")->isVisible() &&
                !FindControl<QLabel>(*Dialog, "LblBeCareful")->isVisible());
        QTest::mouseClick(FindControl<QRadioButton>(*Dialog, "RbtModeMirror"), Qt::LeftButton);
        QVERIFY(FindControl<QLabel>(*Dialog, "LblInfo")->isVisible() &&
                FindControl<QLabel>(*Dialog, "LblBeCareful")->isVisible());
    }

    // Checks the defaults before the first showing: the title, interval 7, mirror mode, and Add as
    // the button that Enter presses.
    void layoutDefaultsAndKeys() {
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Add new path to backup"));
        QCOMPARE(FindControl<QLineEdit>(*Dialog, "EdtInterval")->text(), QStringLiteral("7"));
        QVERIFY(FindControl<QRadioButton>(*Dialog, "RbtModeMirror")->isChecked());
        QVERIFY(FindControl<QPushButton>(*Dialog, "BtnAdd")->isDefault());
        auto* source = FindControl<QLineEdit>(*Dialog, "EdtSourceFolder");
        // Every opening starts at the source folder's box, also after the focus went on.
        for (int opening = 0; opening < 2; ++opening) {
            Dialog->show();
            // The window must be active before the focus can be read or moved with Tab.
            // qWaitForWindowActive waits for the window manager to do that.
            QApplication::setActiveWindow(Dialog.get());
            QVERIFY(QTest::qWaitForWindowActive(Dialog.get()));
            QCOMPARE(QApplication::focusWidget(), source);
            // Tab reaches each box and each folder's button, the exclusions offered, on round to
            // the two buttons.
            QWidget* order[] = {FindControl<QToolButton>(*Dialog, "BtnSourceFolder"),
                                FindControl<QLineEdit>(*Dialog, "EdtTargetFolder"),
                                FindControl<QToolButton>(*Dialog, "BtnTargetFolder"),
                                FindControl<QLineEdit>(*Dialog, "EdtInterval"),
                                FindControl<QLineEdit>(*Dialog, "EdtKeepDays"),
                                FindControl<QRadioButton>(*Dialog, "RbtModeMirror"),
                                FindControl<QCheckBox>(*Dialog, "ChkCaches"),
                                FindControl<QCheckBox>(*Dialog, "ChkTrash"),
                                FindControl<QCheckBox>(*Dialog, "ChkTemporary"),
                                FindControl<QCheckBox>(*Dialog, "ChkThumbnails"),
                                FindControl<QPushButton>(*Dialog, "BtnCancel"),
                                FindControl<QPushButton>(*Dialog, "BtnAdd"),
                                source};
            // Each Tab must land on the next control in the list. The list ends at the source box,
            // which shows that the chain goes round.
            for (QWidget* next : order) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), next);
            }
            // One more Tab moves the focus off the source box. The second opening can then show
            // that the focus goes back to it, and Escape is tried from a control other than the
            // first one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Escape cancels, whichever control has the focus; nothing is added.
            QSignalSpy rejected(Dialog.get(), &QDialog::rejected);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(rejected.count(), 1);
            QVERIFY(!Dialog->isVisible());
            // Cancelling adds no record, in either opening.
            QCOMPARE(Config->KbmBackups.RecordCount(), 0);
        }
    }

    void aFailedSaveIsShownAndTheDialogStaysOpen() {
        // A regular file where the job file's folder belongs: the save cannot create it.
        std::filesystem::create_directories(Environment.ConfigFolder());
        // Because a plain file has the folder's name, the save fails.
        test::WriteFile(Environment.ConfigFolder() + "/zan", "not a folder");
        ModalAnswerer boxes;
        boxes.Answer(QMessageBox::Ok);
        Fill("/home/me", Nas + "/me");
        QSignalSpy accepted(Dialog.get(), &QDialog::accepted);
        Dialog->BtnAddClick();
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY(!boxes.Texts[0].isEmpty());
        QCOMPARE(accepted.count(), 0);
        // The record stays in the table in memory although the save failed. accepted stays at 0,
        // so the dialog stays open, and one box reports the failure.
        QCOMPARE(Config->KbmBackups.RecordCount(), 1);
    }

    // The dialog is kept, but every opening starts empty: Enter after the first add must not
    // add the same job again.
    void theMainWindowOpensTheDialogEmptyEveryTime() {
        // The main window builds the add dialog itself. OnDialog runs the lambda when that dialog
        // opens as a modal, and fills and submits it as a user would.
        TFrmMainVarnholt window({"varnholt"});
        ModalAnswerer boxes;
        boxes.OnDialog([this](QWidget* modal) {
            auto* dialog = qobject_cast<TFrmBackupAdd*>(modal);
            FindControl<QLineEdit>(*dialog, "EdtSourceFolder")->setText("/home/me");
            FindControl<QLineEdit>(*dialog, "EdtTargetFolder")->setText(Nas + "/me");
            FindControl<QLineEdit>(*dialog, "EdtInterval")->setText("3");
            FindControl<QRadioButton>(*dialog, "RbtModeCopy")->click();
            FindControl<QPushButton>(*dialog, "BtnAdd")->click();
        });
        // The first opening adds a copy job with an interval of 3. That leaves every field
        // different from its start value, so the next opening can show that they were reset.
        window.LblBackupAddClick();
        // QTRY_COMPARE waits, since the grid takes the new row through the event loop.
        QTRY_COMPARE(FindControl<JobGridModel>(window, "DtsBackups")->rowCount(), 1);
        TFrmBackupAdd* first = window.FrmBackupAdd();
        QStringList seen;
        bool mirrorChecked = false;
        bool notesShown = false;
        boxes.OnDialog([&](QWidget* modal) {
            auto* dialog = qobject_cast<TFrmBackupAdd*>(modal);
            for (const char* name : {"EdtSourceFolder", "EdtTargetFolder", "EdtInterval"})
                seen << FindControl<QLineEdit>(*dialog, name)->text();
            mirrorChecked = FindControl<QRadioButton>(*dialog, "RbtModeMirror")->isChecked();
            notesShown = FindControl<QLabel>(*dialog, "LblInfo")->isVisible();
            FindControl<QPushButton>(*dialog, "BtnCancel")->click();
        });
        window.LblBackupAddClick();
        // The same dialog object is reused, not built again.
        QCOMPARE(window.FrmBackupAdd(), first);
        // Every opening starts empty: both folder boxes are blank, the interval is back at "7",
        // mirror is checked and its notes are shown. Pressing Add again therefore cannot store the
        // same job twice.
        QCOMPARE(seen, (QStringList{"", "", "7"}));
        QVERIFY(mirrorChecked);
        QVERIFY(notesShown);
        QCOMPARE(window.DmConfig().KbmBackups.RecordCount(), 1);
        // No box other than the dialog opened during either opening.
        QCOMPARE(boxes.Unexpected, 0);
    }

    // A first mirror into a folder that holds files asks first, naming what it would delete
    // and replace; No keeps the dialog open with nothing added and nothing changed.
    void aFirstMirrorIntoFilesAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(QMessageBox::No);
        QTest::newRow("yes") << int(QMessageBox::Yes);
    }
    void aFirstMirrorIntoFilesAsksFirst() {
        QFETCH(int, answer);
        // letter.txt is in both the source and the target, so it would be replaced. photo.jpg is
        // only in the target, so it would be deleted. That gives 1 file of each.
        const std::string source = Folders / "home";
        const std::string target = (Nas + "/me").toStdString();
        test::WriteFile(source + "/letter.txt", "new letter");
        test::WriteFile(target + "/letter.txt", "an older letter");
        test::WriteFile(target + "/photo.jpg", "not in the source");
        ModalAnswerer boxes;
        boxes.Answer(static_cast<QMessageBox::StandardButton>(answer));
        Fill(ToQString(source), ToQString(target));
        QSignalSpy accepted(Dialog.get(), &QDialog::accepted);
        Dialog->BtnAddClick();
        QCOMPARE(boxes.Texts.size(), 1);
        const QString question = boxes.Texts[0];
        // The question gives both counts and lists each file on its own line, indented by four
        // blanks.
        QVERIFY2(question.contains("The first mirror run would delete 1 file and replace 1 file") &&
                     question.contains("    photo.jpg\n") && question.contains("    letter.txt\n"),
                 qPrintable(question));
        // The box offers exactly Yes and No.
        QCOMPARE(boxes.Buttons[0], QMessageBox::Yes | QMessageBox::No);
        const int added = answer == QMessageBox::Yes ? 1 : 0;
        QCOMPARE(accepted.count(), added);
        QCOMPARE(int(JobsInFile().size()), added);
        // photo.jpg is unchanged for both answers: the question only decides whether the job is
        // added, and this test runs no mirror.
        QCOMPARE(test::ReadFile(target + "/photo.jpg"), std::string("not in the source"));
        // The target box keeps the typed path, so after No the user can change it.
        QCOMPARE(FindControl<QLineEdit>(*Dialog, "EdtTargetFolder")->text(), ToQString(target));
    }

    // The job table's refusal of a target inside another job's target reaches the dialog,
    // naming that job, before any question.
    void aTargetInsideAnotherJobsTargetIsRefused() {
        // Job #1 now has Nas/me as its target. The new job's target, Nas/me/sub, lies inside it.
        AddBackupJob(*Config, "/home/other", (Nas + "/me").toStdString(), 7, true);
        // With a file in the target, the first-mirror question would come up. Since only one box,
        // the refusal, is seen, the refusal comes before that question.
        test::WriteFile((Nas + "/me/sub/file.txt").toStdString(), "backup of the other job");
        ModalAnswerer boxes;
        boxes.Answer(QMessageBox::Ok);
        Fill("/home/me", Nas + "/me/sub");
        QSignalSpy accepted(Dialog.get(), &QDialog::accepted);
        Dialog->BtnAddClick();
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].startsWith("The target folder lies inside the target of backup #1"),
                 qPrintable(boxes.Texts[0]));
        QCOMPARE(boxes.Icons[0], QMessageBox::Critical);
        QCOMPARE(accepted.count(), 0);
        // Only job #1 remains in the file.
        QCOMPARE(int(JobsInFile().size()), 1);
    }
};

QTEST_MAIN(FrmBackupAddTest)
#include "frm_backup_add_test.moc"
