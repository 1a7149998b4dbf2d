#include "adminpassword.h"

#include "password.h"

namespace AdminPassword {

CheckResult CheckPass(const QString& stored, const QString& oldTyped, const QString& newTyped,
                      const QString& confirmTyped)
{
    if (!VerifyAdminPassword(oldTyped, stored))
        return CheckResult::WrongOld;
    if (newTyped != confirmTyped)
        return CheckResult::Mismatch;
    return CheckResult::Ok;
}

Status SavePass(TDM& dm, const QString& newTyped)
{
    return SetAdminPassword(dm, newTyped);
}

} // namespace AdminPassword
