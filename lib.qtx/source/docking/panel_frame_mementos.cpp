#include "lib.qtx/source/docking/panel_frame_mementos.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_text_values.h"
#include "foundation/settings/auto_setting.h"

#include <algorithm>
#include <memory>

namespace {

// A damaged count never makes the reader walk further than real use could.
constexpr int kPanelFrameMementosMaxCount = 10000;

std::unique_ptr<TFloatingMementoStore>& PanelFrameMementoStorePointer()
{
    static std::unique_ptr<TFloatingMementoStore> store;
    return store;
}

void WritePanelFrameFloatingValue(const TFloatingWindowMemento& memento, TArchiveSerializer& writer, TArchiveKey key)
{
    TArchiveWriteSection section(writer, key);
    writer.writeBytes(memento.geometry, "geo");
    ArchiveWriteSize(memento.size, writer, "sz");
    writer.writeBool(memento.transparency, "atr");
    writer.writeBool(memento.captionHidden, "acb");
}

TFloatingWindowMemento ReadPanelFrameFloatingValue(TArchiveDeserializer& reader, TArchiveKey key)
{
    TFloatingWindowMemento memento;
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return memento;
    memento.geometry = reader.readBytes(memento.geometry, "geo");
    ArchiveReadSize(memento.size, reader, "sz");
    memento.transparency = reader.readBool(false, "atr");
    memento.captionHidden = reader.readBool(false, "acb");
    return memento;
}

// Reads the pairs of one section; the older one keeps each key as one
// binary entry. Entries without a key are damaged and skipped.
void ReadPanelFrameMementoSection(TArchiveDeserializer& reader, const char* sectionKey, bool textKeys,
                                  TFloatingMementoStore& into)
{
    TArchiveReadSection section(reader, sectionKey);
    if (!section.exists())
        return;
    const int count = std::clamp(reader.readInt(0, "cnt"), 0, kPanelFrameMementosMaxCount);
    for (int i = 0; i < count; ++i) {
        QByteArray key;
        if (textKeys) {
            if (!ArchiveReadTextBytes(key, reader, TArchiveKey("key", i)))
                continue;
        } else {
            if (!reader.hasKey(TArchiveKey("key", i)))
                continue;
            key = reader.readBytes(QByteArray(), TArchiveKey("key", i));
        }
        into.insert(key, ReadPanelFrameFloatingValue(reader, TArchiveKey("val", i)));
    }
}

[[maybe_unused]] TAutoSetting& gPanelFrameGlobalMementosGroup = PanelFrameGlobalMementosGroup();

} // namespace

TPanelFrameLayoutMemento::~TPanelFrameLayoutMemento() = default;

bool TPanelFrameLayoutMemento::operator==(const TPanelFrameLayoutMemento& other) const
{
    return key == other.key && geometry == other.geometry && contentData == other.contentData
           && unfoldedSize.width() == other.unfoldedSize.width()
           && unfoldedSize.height() == other.unfoldedSize.height() && folded == other.folded
           && hidden == other.hidden;
}

void TPanelFrameLayoutMemento::write(TArchiveSerializer& writer) const
{
    writer.writeCString(key, "key");
    writer.writeBytes(geometry, "geo");
    writer.writeBytes(contentData, "cda");
    ArchiveWriteSize(unfoldedSize, writer, "usz");
    writer.writeBool(folded, "fol");
    writer.writeBool(hidden, "hid");
}

void TPanelFrameLayoutMemento::read(TArchiveDeserializer& reader)
{
    key = reader.readCString(key, "key");
    geometry = reader.readBytes(geometry, "geo");
    contentData = reader.readBytes(contentData, "cda");
    ArchiveReadSize(unfoldedSize, reader, "usz");
    folded = reader.readBool(folded, "fol");
    hidden = reader.readBool(hidden, "hid");
}

TFloatingMementoStore* FloatingMementoStore()
{
    return PanelFrameMementoStorePointer().get();
}

void InsertFloatingMemento(const QByteArray& key, const TFloatingWindowMemento& memento)
{
    std::unique_ptr<TFloatingMementoStore>& store = PanelFrameMementoStorePointer();
    if (!store)
        store = std::make_unique<TFloatingMementoStore>();
    store->insert(key, memento);
}

void ReleaseFloatingMementos()
{
    PanelFrameMementoStorePointer().reset();
}

void WriteFloatingMementos(TArchiveSerializer& writer)
{
    const TFloatingMementoStore* store = FloatingMementoStore();
    if (!store || store->isEmpty())
        return;
    TArchiveWriteSection section(writer, "Fmm");
    writer.writeInt(qint32(store->size()), "cnt");
    int i = 0;
    for (auto entry = store->cbegin(); entry != store->cend(); ++entry, ++i) {
        ArchiveWriteTextBytes(entry.key(), writer, TArchiveKey("key", i));
        WritePanelFrameFloatingValue(entry.value(), writer, TArchiveKey("val", i));
    }
}

void ReadFloatingMementos(TArchiveDeserializer& reader)
{
    ReleaseFloatingMementos();
    TFloatingMementoStore current;
    ReadPanelFrameMementoSection(reader, "Fmm", true, current);
    if (current.isEmpty()) {
        ReadPanelFrameMementoSection(reader, "fmm", false, current);
    }
    for (auto entry = current.cbegin(); entry != current.cend(); ++entry)
        InsertFloatingMemento(entry.key(), entry.value());
}

void SaveFloatingMementos()
{
    TAutoSetting& group = PanelFrameGlobalMementosGroup();
    group.modified = true;
    group.save(true, nullptr);
}

TAutoSetting& PanelFrameGlobalMementosGroup()
{
    static TAutoSetting group(102, "PanelFrameGlobalMementos", &ReadFloatingMementos, &WriteFloatingMementos,
                              "PanelFrameGlobalMementos",
                              QStringLiteral("Cache/Window Config/FloatingWindowOptions.dat"),
                              "Floating windows' settings",
                              TAutoSetting::LoadAtStart | TAutoSetting::AlwaysSave | TAutoSetting::BinaryFile);
    return group;
}
