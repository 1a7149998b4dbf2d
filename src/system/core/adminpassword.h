#pragma once
// Changing the administrator password: the checks of the change dialog and the store write.
// The password itself is kept as a salted hash (password.h); nothing here keeps the text typed.

#include "result.h"

#include <QString>

class TDM;

namespace AdminPassword {

enum class CheckResult { Ok, WrongOld, Mismatch, EmptyNew };

// The checks before a change, in the dialog's order: the old password against the stored one,
// then the new one against its confirmation. An empty new password is allowed unless
// `refuseEmpty`, which the first setting of the password asks for.
CheckResult CheckPass(const QString& stored, const QString& oldTyped, const QString& newTyped,
                      const QString& confirmTyped, bool refuseEmpty = false);

// True while `stored` is still the empty password the program is delivered with (or that a
// parameter row made without one holds): such a password guards nothing.
bool IsUnset(const QString& stored);

// Stores the new password. Fails, and leaves SysPara as it was, when the statement fails or no
// parameter row was changed.
Status SavePass(TDM& dm, const QString& newTyped);

} // namespace AdminPassword
