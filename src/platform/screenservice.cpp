#include "screenservice.h"

namespace {
// Placeholder until the X11 implementation lands: remembers the limit, changes nothing.
class NullScreenService final : public ScreenService {
public:
    void ConfineCursor(const QRect& rect) override { m_limit = rect; }
    QRect CursorLimit() const override { return m_limit; }
    bool SetSecondScreenMode(const QSize&) override { return false; }
private:
    QRect m_limit;
};

ScreenService* g_override = nullptr;
} // namespace

ScreenService& ScreenService::Instance()
{
    static NullScreenService fallback;
    return g_override ? *g_override : fallback;
}

void ScreenService::SetInstance(ScreenService* service)
{
    g_override = service;
}
