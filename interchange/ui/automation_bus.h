#pragma once
// The automation objects on the session bus. The program owns the name
// org.halvern.Bibrex4 and serves, through one virtual object under "/":
//
//   /MatchCitation            shared; Initialize, FindMatchingRecords,
//                             GetUnformattedCitation, GetMarkedRecords
//   /Application              CreateDatabase, OpenDatabase (-> /Database/N or
//                             "/"), GetWorkformServer (-> /WorkformServer/N),
//                             GetImportInterface (-> /Import/N or "/")
//   /GenerateBibliography     Create() -> /GenerateBibliography/N
//   /TransferTaggedFile       Create() -> /TransferTaggedFile/N
//   /Database/N, /WorkformServer/N, /GenerateBibliography/N, /Import/N,
//   /TransferTaggedFile/N     handed out to one client: Release(); they
//                             answer only that client and go when it leaves
//                             the bus
//
// Every call's sender must run under our uid (else AccessDenied). Calls are
// served one at a time: one that arrives while another's handler runs (under
// a message box) waits in a queue and is answered after it. A call on
// /TransferTaggedFile/N is forwarded to its transfer component and its
// handler returns at once with a delayed reply (sent when the component
// answers), so the component's own calls on /Import/N are served meanwhile. Errors are
// org.halvern.Bibrex4.Error.Automation with the description (at most 511
// characters), or the bus's InvalidArgs, LimitsExceeded and AccessDenied.
// The interfaces are documented in interchange/automation/*.xml.

class CBibrexWinApp;

inline constexpr const char* kAutomationService = "org.halvern.Bibrex4";
inline constexpr const char* kAutomationErrorName = "org.halvern.Bibrex4.Error.Automation";

// Registers the objects and takes the name; false (with nothing registered)
// when the bus is not connected or the name is taken.
bool InstallAutomation(CBibrexWinApp& app);
