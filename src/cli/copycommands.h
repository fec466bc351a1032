#pragma once

#include <QString>

// db-copy --from SOURCE --to TARGET: copies an installation's data between
// databases ("sqlite:PATH" or "postgresql://user@host:port/name"), with a
// progress bar on standard error and the row counts of both sides at the end.
// A missing password of a server is taken from ~/.pgpass.
int copyDatabase(const QString &from, const QString &to);
