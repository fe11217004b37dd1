#pragma once
// The four application-wide recent-file lists and their seeding at
// start-up. Each is a recent-file list of 30 entries ("file1".."file30")
// with a display length of 30:
//
//   "Recent Databases"       database files
//   "Recent Styles"          output style files
//   "Recent Configurations"  configuration files of the tagged-file import
//   "Recent Journal Lists"   journal list files

#include "platform/core/recent_file_list.h"

CRecentFileList& GetRecentDatabases();
CRecentFileList& GetRecentStyles();
CRecentFileList& GetRecentConfigurations();
CRecentFileList& GetRecentJournalLists();

// Adds every file of the ";"-separated folders that matches pattern (letter
// case ignored) to list, each put first as it is added.
void SeedRecentFileList(const CString& folders, const CString& pattern, CRecentFileList& list);

// Start-up: reads the four lists; a list whose first entry is empty is
// seeded from its data folder ("*.bdt" from "Database/", "*.bos" from
// "Styles/", "*.bjl" from "Lists/", "*.cfg" from "Config/") and written
// back. A list that has a first entry is left alone.
void LoadRecentFileLists();
