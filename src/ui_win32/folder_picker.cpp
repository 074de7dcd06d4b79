// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/folder_picker.h"

#include <shobjidl.h>

namespace varnholt::ui_win32 {
namespace {

// Releases a COM object at the end of the scope.
template <typename T> struct Released {
    // The pointer is filled through IID_PPV_ARGS. Scoped holders are released in reverse order, so
    // the chosen item goes before the dialog.
    T* Object = nullptr;
    ~Released() {
        if (Object != nullptr)
            Object->Release();
    }
};

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // An empty path is never a folder, and a missing path gives INVALID_FILE_ATTRIBUTES.
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::wstring PickFolder(HWND owner, const std::wstring& title, const std::wstring& start) {
    Released<IFileOpenDialog> dialog;
    // This needs COM set up on the calling thread, as RunFirstInstance does for the window's
    // thread.
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&dialog.Object))))
        return {};
    DWORD options = 0;
    dialog.Object->GetOptions(&options);
    // The dialog's own options are kept. Only existing folders with a file-system path can be
    // chosen.
    dialog.Object->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog.Object->SetTitle(title.c_str());
    if (IsFolder(start)) {
        Released<IShellItem> folder;
        if (SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr,
                                                    IID_PPV_ARGS(&folder.Object))))
            dialog.Object->SetFolder(folder.Object);
    }
    // Cancelling makes Show fail, so a cancel gives empty text, as every failure here does.
    if (FAILED(dialog.Object->Show(owner)))
        return {};
    Released<IShellItem> chosen;
    if (FAILED(dialog.Object->GetResult(&chosen.Object)))
        return {};
    wchar_t* path = nullptr;
    if (FAILED(chosen.Object->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return {};
    // GetDisplayName allocates the path with the COM allocator, so it is copied before being
    // freed.
    std::wstring result = path;
    ::CoTaskMemFree(path);
    return result;
}

} // namespace varnholt::ui_win32
