/*
 * Holds the one process-wide migration pointer, swapped and read without locking.
 */
#include "records/workform_migration.h"

namespace {
// Not owned: replacing it deletes nothing.
IWorkformMigration* g_migration = nullptr;
}

IWorkformMigration* SetWorkformMigration(IWorkformMigration* migration) {
    IWorkformMigration* previous = g_migration;
    g_migration = migration;
    return previous;
}

IWorkformMigration* GetWorkformMigration() { return g_migration; }
