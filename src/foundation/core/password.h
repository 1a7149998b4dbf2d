#pragma once
// The administrator password: kept only as a salted PBKDF2-SHA256 hash, in the stored form
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in Base64). The text typed is never
// kept; a prompt hands it to VerifyAdminPassword.
//
// Databases of earlier releases hold the password reversibly scrambled; such a value is
// converted to the hashed form the first time the program opens the database, and is still
// accepted until then.

#include "result.h"

#include <QString>

class TDM;

// The stored form of `plain` with a fresh random salt.
QString HashAdminPassword(const QString& plain);
// True when `stored` is in the hashed form (anything else is the old scrambled form).
bool IsHashedAdminPassword(const QString& stored);
// True when `typed` is the password `stored` stands for; the comparison takes the same time
// wherever the texts differ.
bool VerifyAdminPassword(const QString& typed, const QString& stored);

// Stores the hash of `plain` in TPara and, on success, in SysPara.
Status SetAdminPassword(TDM& dm, const QString& plain);
// Converts a scrambled password in TPara to its hash, one row in one statement; nothing to do
// when it is hashed already. A failure leaves the row as it was.
Status ConvertStoredAdminPassword(TDM& dm);
