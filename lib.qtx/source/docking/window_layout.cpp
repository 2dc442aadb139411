#include "lib.qtx/source/docking/window_layout.h"

#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QSet>

#include <algorithm>

namespace {

constexpr char kWindowLayoutClassKey[] = "WindowLayout4";
constexpr char kWindowLayoutFolder[] = "Presets/WindowLayout";
constexpr char kWindowLayoutMainKey[] = "AppMainWindow";

} // namespace

TWindowLayoutConfig::TWindowLayoutConfig()
    : APreset(kWindowLayoutClassKey, kWindowLayoutFolder)
{
}

TWindowLayoutConfig::~TWindowLayoutConfig() = default;

void TWindowLayoutConfig::captureAllWindows()
{
    layouts.clear();
    for (const TWorkspace* workspace : Workspaces())
        layouts.append(workspace->wk_captureLayout());
}

TWorkspace* TWindowLayoutConfig::workspaceOfKey(const QByteArray& key)
{
    if (key.isEmpty())
        return nullptr;
    if (key == kWindowLayoutMainKey) {
        if (const TWindowManager* manager = GetWindowManager()) {
            if (auto* main = qobject_cast<TWorkspace*>(manager->mainWindow()))
                return main;
        }
    }
    for (TWorkspace* workspace : Workspaces()) {
        if (workspace->windowName() == key)
            return workspace;
    }
    return nullptr;
}

bool TWindowLayoutConfig::applyToAllWindows(int mode)
{
    if (mode != kApplyByKey)
        return false;
    const bool anyWindow = std::any_of(layouts.cbegin(), layouts.cend(), [](const TWorkspaceLayout& layout) {
        return workspaceOfKey(layout.key) != nullptr;
    });
    // A preset without a record for any window must not clear them all.
    if (!anyWindow)
        return false;
    const TScopedInitEnd_RestoreWindowLayout bracket(false);
    for (const TWorkspaceLayout& layout : std::as_const(layouts)) {
        if (TWorkspace* workspace = workspaceOfKey(layout.key)) {
            workspace->wk_clearDockLayout();
            workspace->wk_applyLayout(layout);
        }
    }
    return true;
}

int TWindowLayoutConfig::ap_compare(const APreset& other, int) const
{
    const auto* config = dynamic_cast<const TWindowLayoutConfig*>(&other);
    return config && config->layouts == layouts ? 0 : 1;
}

std::unique_ptr<APreset> TWindowLayoutConfig::ap_clone() const
{
    return std::make_unique<TWindowLayoutConfig>(*this);
}

std::unique_ptr<APreset> TWindowLayoutConfig::ap_createDefault(int* kind) const
{
    if (kind)
        *kind = 0;
    return std::make_unique<TWindowLayoutConfig>();
}

bool TWindowLayoutConfig::ap_setDefaultValues(EDefaultValues, int)
{
    layouts.clear();
    return true;
}

void TWindowLayoutConfig::ap_writeTo(TArchiveSerializer& writer, TArchiveKey key) const
{
    const TArchiveWriteSection section(writer, key);
    writeCommon(writer, TArchiveKey("bas"));
    const TArchiveWriteSection list(writer, TArchiveKey("mwm"));
    writer.writeInt(qint32(layouts.size()), TArchiveKey("cnt"));
    for (qint32 i = 0; i < qint32(layouts.size()); ++i)
        layouts[i].write(writer, TArchiveKey("itm", i));
}

bool TWindowLayoutConfig::ap_readFrom(TArchiveDeserializer& reader, TArchiveKey key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    (void)readCommon(reader, TArchiveKey("bas"));
    QList<TWorkspaceLayout> result;
    const TArchiveReadSection list(reader, TArchiveKey("mwm"));
    if (list.exists()) {
        const qint32 count = std::clamp(reader.readInt(0, TArchiveKey("cnt")), qint32(0), qint32(kMaxWorkspaces));
        QSet<QByteArray> keys;
        for (qint32 i = 0; i < count; ++i) {
            TWorkspaceLayout layout;
            // A damaged record, or a second one for the same window, is skipped.
            if (!layout.read(reader, TArchiveKey("itm", i)) || layout.key.isEmpty() || keys.contains(layout.key))
                continue;
            keys.insert(layout.key);
            result.append(std::move(layout));
        }
    }
    layouts = std::move(result);
    return true;
}
