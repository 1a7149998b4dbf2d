#include "parastore.h"

#include "uDM.h"

#include <QSqlRecord>

namespace ParaStore {

Result<TSysPara> Read(TDM& dm)
{
    QString error;
    if (!dm.ReadPara(&error))
        return Fail(error);
    const QSqlRecord& r = dm.dsPara();
    if (r.isEmpty())
        return Fail(QStringLiteral("TPara has no row"));
    QString problem;
    auto field = [&](const char* name) -> QVariant {
        const int i = r.indexOf(QLatin1String(name));
        if (i < 0) {
            problem = QStringLiteral("TPara has no column %1").arg(QLatin1String(name));
            return {};
        }
        return r.value(i);
    };
    auto text = [&](const char* name) { return field(name).toString(); };
    auto number = [&](const char* name) {
        const QVariant v = field(name);
        if (v.isNull())
            return 0;
        bool good = false;
        const int n = v.toInt(&good);
        if (!good)
            problem = QStringLiteral("TPara column %1 is not a number: %2").arg(QLatin1String(name), v.toString());
        return n;
    };

    TSysPara p;
    p.ManagerPass = text("ManagerPass");
    p.EntName = text("EntName");
    p.EntAddress = text("EntAddress");
    p.OrderCity = text("OrderCity");
    p.OrderCitySmp = text("OrderCitySmp");
    p.BankName = text("BankName");
    p.BankNo = text("BankNo");
    p.ClientVerExd = text("ClientVerExd");
    p.CanUseDec = number("CanUseDec") != 0;
    p.JJHPNoReg = number("JJHPNoReg") != 0;
    p.CheckZCRInfo = number("CheckZCRInfo");
    p.ServerCustStyle = number("ServerCustStyle");
    p.HintAutoBakOnClose = number("HintAutoBakOnClose");
    p.SHowHisPubOnStart = number("SHowHisPubOnStart");
    p.HPSelectGridColor = number("HPSelectGridColor");
    if (!problem.isEmpty())
        return Fail(problem);
    return p;
}

} // namespace ParaStore
