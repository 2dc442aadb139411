#include "source/app/app_global_settings.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "source/app/korvane_application.h"

namespace {

class TAutoSetting_AppGlobal final : public TAutoSetting
{
public:
    TAutoSetting_AppGlobal()
        : TAutoSetting(200, "AppGlobal", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        CanShowShortcutHintBar() = reader.readBool(CanShowShortcutHintBar(), "canShowShortcutHintBar");
        EditCursorBlinkTimeout() = reader.readInt(EditCursorBlinkTimeout(), "editCursorBlinkTimeout");
    }

    void write(TArchiveSerializer& writer) override
    {
        writer.writeBool(CanShowShortcutHintBar(), "canShowShortcutHintBar");
        writer.writeInt(EditCursorBlinkTimeout(), "editCursorBlinkTimeout");
    }
};

TAutoSetting_AppGlobal gAppGlobalGroup;

} // namespace

const TXmlCharacterEntity kXmlCharacterEntities[6] = {
    {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'"', "quot"}, {u'\'', "apos"}, {u'\n', "#10"},
};

bool& CanShowShortcutHintBar()
{
    static bool value = true;
    return value;
}

int32_t& EditCursorBlinkTimeout()
{
    static int32_t value = 2;
    return value;
}

void TKorvaneApplication::StartCursorBlinkTimer()
{
    m_blinkSubscription.disconnect();
    const int32_t rate = EditCursorBlinkTimeout();
    if (rate != 0)
        m_blinkSubscription = masterTimer().rateGroup(rate).observe<&TKorvaneApplication::BlinkEditCursor>(this);
}
