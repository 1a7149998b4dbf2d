/*
 * Wraps the password.h hash checks for the change dialog: verifying a typed old password, the
 * empty-password test and the store write.
 */
#include "adminpassword.h"

#include "password.h"

namespace AdminPassword {

CheckResult CheckPass(const QString& stored, const QString& oldTyped, const QString& newTyped,
                      const QString& confirmTyped, bool refuseEmpty)
{
    // The old password is checked first, so WrongOld is reported even when the new pair also
    // disagrees.
    if (!VerifyAdminPassword(oldTyped, stored))
        return CheckResult::WrongOld;
    if (refuseEmpty && newTyped.isEmpty())
        return CheckResult::EmptyNew;
    if (newTyped != confirmTyped)
        return CheckResult::Mismatch;
    return CheckResult::Ok;
}

bool IsUnset(const QString& stored)
{
    return VerifyAdminPassword(QString(), stored);
}

Status SavePass(TDM& dm, const QString& newTyped)
{
    return SetAdminPassword(dm, newTyped);
}

} // namespace AdminPassword
