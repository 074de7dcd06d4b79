// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every rule that decides whether an entry of the backup is up to date with its source: the
// order names meet in (and so which two entries are one), size, time at the step the target
// keeps, attributes, folder modes and letter case. A change to what counts as "changed" is
// made here and nowhere else.

#include "platform/file_system.h"
#include "platform/target_capabilities.h"
#include "sync/file_list.h"
#include "sync/run_log.h"

#include <cstddef>
#include <cstdint>

namespace varnholt {

using platform::PathString;

// -1, 0 or +1: the order of A against B. 0 only for two entries of the same kind whose names
// the file system takes for the same name.
int CompareFileObj(const TZanFileObj& A, const TZanFileObj& B);

// The order of CompareFileObj, with A taken to be of the kind AType ('D' or 'F').
int CompareAs(char16_t AType, const TZanFileObj& A, const TZanFileObj& B);

// True when two file entries differ in time, size or the basic attribute bits.
bool FileObjDiffers(const TZanFileObj& A, const TZanFileObj& B);

// The same two questions asked of a source entry A and a target entry B, as the target can
// answer them; with the capabilities of a target that keeps everything they give what the two
// above give, but for the time, which is exact here.
//
// The order of A against B, 0 also for names that differ only in letter case where the
// target finds a name whatever its case: there the two are one entry.
int CompareFileObj(const TZanFileObj& A, const TZanFileObj& B,
                   const platform::TargetCapabilities& Target);
// True when the target entry B is no copy of the source entry A: they differ in size, in an
// attribute bit the target keeps, or in time. Times compare in UTC in the target's own step
// (two seconds only where the target keeps no finer ones); where the target rounds up, one
// step later is the same time; a time before the earliest the target keeps is that earliest
// time; on a target that keeps local times, exactly an hour either way is the same time (a
// change of daylight-saving time in between); and on a target that keeps no time it is given,
// times never differ.
bool FileObjDiffers(const TZanFileObj& A, const TZanFileObj& B,
                    const platform::TargetCapabilities& Target);

// True when a target folder's permission bits (Windows: attributes) differ from its source
// folder's in what the target keeps.
bool FolderModeDiffers(std::int32_t SourceAttr, std::int32_t TargetAttr,
                       const platform::TargetCapabilities& Target);

// True when the source entry at `index` of a listing has the same name but for letter case as
// the entry before it, on a target that keeps only one of them; says so with a line that names
// both. The first of such twins is copied, the second fails its step: never do two copies go
// onto one name.
bool IsCaseTwin(LineSink& Log, const PathString& SourceFolder, const TZanFileList& sources,
                std::size_t index, const platform::TargetCapabilities& Target);

} // namespace varnholt
