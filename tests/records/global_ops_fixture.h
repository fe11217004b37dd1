#pragma once
// The global operations' program-wide state put back for each test: the
// dialog settings at their initial values before and after, and no dialog
// prompt left installed afterwards.

#include "records/global_ops.h"
#include "records/global_ops_commands.h"

namespace rectest {

struct GlobalOpsStateReset {
    GlobalOpsStateReset() { ResetGlobalOperationSettings(); }
    ~GlobalOpsStateReset() {
        CGlobalEditDlg::SetPrompt({});
        CGlobalReplaceDlg::SetPrompt({});
        CMoveFieldDlg::SetPrompt({});
        CChangeWorkformDlg::SetPrompt({});
        CRenumberDlg::SetPrompt({});
        ResetGlobalOperationSettings();
    }
    GlobalOpsStateReset(const GlobalOpsStateReset&) = delete;
    GlobalOpsStateReset& operator=(const GlobalOpsStateReset&) = delete;
};

}  // namespace rectest
