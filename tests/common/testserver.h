#pragma once

#include "core/databasesettings.h"

#include <gtest/gtest.h>

// True when this run tests on PostgreSQL: the suite was started with
// QINDRAL_TEST_ENGINE=postgresql (the "_pg" CTest entries) and
// QINDRAL_TEST_PG_URL names a server (postgresql://user@host:port/db, or a socket
// folder with ?host=DIR&port=N) on which each test case (TestHome) gets a
// database of its own.
bool testingOnServer();
// The server of QINDRAL_TEST_PG_URL (its maintenance database).
DatabaseSettings testServer();

// For tests of what only the SQLite file has (the file itself, its copies):
// skipped on the server run.
#define SQLITE_ONLY()                                                                                                  \
    if (testingOnServer())                                                                                             \
    GTEST_SKIP() << "tests the SQLite database file"

// For tests of what only a server database has: skipped on the SQLite run.
#define SERVER_ONLY()                                                                                                  \
    if (!testingOnServer())                                                                                            \
    GTEST_SKIP() << "tests the server database"
