#pragma once
// The names the tagged-file transfer component and its drivers share on the
// session bus (interchange/automation/TaggedTransfer.xml documents the
// methods). The component is started with its bus name as its only
// argument; the name is the prefix, "P", the starting program's pid, "N" and
// a running number, so two programs, or two transfers of one, never meet.
inline constexpr const char* kTaggedTransferProgram = "bibrex-tagged-transfer";
inline constexpr const char* kTaggedTransferNamePrefix = "org.halvern.Bibrex4.TaggedTransfer.";
inline constexpr const char* kTaggedTransferPath = "/TaggedTransfer";
inline constexpr const char* kTaggedTransferInterface = "org.halvern.Bibrex4.TaggedTransfer";
// The program's side the component adds records through.
inline constexpr const char* kImportApplicationPath = "/Application";
inline constexpr const char* kImportApplicationInterface = "org.halvern.Bibrex4.Application";
inline constexpr const char* kImportInterface = "org.halvern.Bibrex4.Import";
