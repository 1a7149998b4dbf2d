#pragma once
// Changing the administrator password: the checks of the change dialog and the store write.
// The password itself is kept as a salted hash (password.h); nothing here keeps the text typed.

#include "result.h"

#include <QString>

class TDM;

namespace AdminPassword {

enum class CheckResult { Ok, WrongOld, Mismatch };

// The checks before a change, in the dialog's order: the old password against the stored one,
// then the new one against its confirmation. An empty new password is allowed.
CheckResult CheckPass(const QString& stored, const QString& oldTyped, const QString& newTyped,
                      const QString& confirmTyped);

// Stores the new password. Fails, and leaves SysPara as it was, when the statement fails or no
// parameter row was changed.
Status SavePass(TDM& dm, const QString& newTyped);

} // namespace AdminPassword
