// The global key store: its four maps in the settings group "__GlobalMap__".
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/global_key_store.h"
#include "foundation/archives/archive_text_values.h"
#include "tests/foundation/settings/auto_setting_lookup.h"

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>

namespace {

constexpr const char* kMapSections[] = {"__globalBools", "__globalInts", "__globalDoubles", "__globalStrings"};

// A settings file whose group section the callback fills.
QByteArray SettingsFile(int mode, const std::function<void(TArchiveSerializer&)>& fill)
{
    TArchiveSerializer writer(mode, "GlobalObjects");
    {
        TArchiveWriteSection section(writer, "__GlobalMap__");
        fill(writer);
    }
    return writer.data();
}

// Loads the group from an archive and writes it into a new one.
class GlobalKeyStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group = FindAutoSetting("__GlobalMap__");
        ASSERT_NE(group, nullptr);
        load(0, [](TArchiveSerializer&) {}); // every map released
    }
    void TearDown() override
    {
        if (group)
            load(0, [](TArchiveSerializer&) {});
    }

    void load(int mode, const std::function<void(TArchiveSerializer&)>& fill)
    {
        TArchiveDeserializer reader(mode, SettingsFile(mode, fill), true, true);
        group->load(&reader);
    }
    void loadBytes(int mode, const QByteArray& bytes)
    {
        TArchiveDeserializer reader(mode, bytes, true, true);
        group->load(&reader);
    }
    QByteArray save(int mode)
    {
        TArchiveSerializer writer(mode, "GlobalObjects");
        group->save(false, &writer);
        return writer.data();
    }

    // The entries of one map section as key text -> value text.
    static QMap<QByteArray, QString> entries(int mode, const QByteArray& file, const char* map)
    {
        QMap<QByteArray, QString> result;
        TArchiveDeserializer reader(mode, file, true, true);
        TArchiveReadSection groupSection(reader, "__GlobalMap__");
        TArchiveReadSection mapSection(reader, map);
        if (!groupSection.exists() || !mapSection.exists())
            return result;
        const qint32 count = reader.readInt(0, "cnt");
        for (qint32 i = 0; i < count; ++i) {
            QByteArray key;
            ArchiveReadTextBytes(key, reader, TArchiveKey("key", i));
            QString value;
            const QByteArray name(map);
            if (name == kMapSections[0])
                value = reader.readBool(false, TArchiveKey("val", i)) ? "true" : "false";
            else if (name == kMapSections[1])
                value = QString::number(reader.readInt(0, TArchiveKey("val", i)));
            else if (name == kMapSections[2])
                value = QString::number(reader.readDouble(0, TArchiveKey("val", i)), 'g', 17);
            else
                ArchiveReadUtf8String(value, reader, TArchiveKey("val", i));
            result.insert(key, value);
        }
        return result;
    }
    static bool hasMap(int mode, const QByteArray& file, const char* map)
    {
        TArchiveDeserializer reader(mode, file, true, true);
        TArchiveReadSection groupSection(reader, "__GlobalMap__");
        return groupSection.exists() && reader.hasKey(map);
    }

    TAutoSetting* group = nullptr;
};

TEST_F(GlobalKeyStore, GroupIsASectionOfTheSettingsFile)
{
    EXPECT_EQ(group->sortKey, 100);
    EXPECT_EQ(group->kind, 7);
}

TEST_F(GlobalKeyStore, UnsetKeyReadsFalseAndCreatesNothing)
{
    EXPECT_FALSE(GetGlobalBool("neverSet"));
    EXPECT_FALSE(GetGlobalBool(QByteArray()));
    EXPECT_FALSE(hasMap(0, save(0), "__globalBools")) << "asking inserts nothing";
}

TEST_F(GlobalKeyStore, BooleansSurviveSaveAndLoadInBothForms)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        SetGlobalBool("DockHideCommands", true);
        SetGlobalBool("BrowserHideCommands", false);
        SetGlobalBool("", true);
        SetGlobalBool("DockHideCommands", true); // replaced, not doubled
        const QByteArray file = save(mode);

        load(mode, [](TArchiveSerializer&) {});
        EXPECT_FALSE(GetGlobalBool("DockHideCommands"));
        loadBytes(mode, file);
        EXPECT_TRUE(GetGlobalBool("DockHideCommands"));
        EXPECT_FALSE(GetGlobalBool("BrowserHideCommands"));
        EXPECT_TRUE(GetGlobalBool(""));
        EXPECT_EQ(entries(mode, file, "__globalBools").size(), 3);
        for (const char* other : {"__globalInts", "__globalDoubles", "__globalStrings"})
            EXPECT_FALSE(hasMap(mode, file, other)) << other;
    }
}

TEST_F(GlobalKeyStore, MapsWithoutAccessorsAreWrittenBackUnchanged)
{
    const QString nonLatin = QStringLiteral("Ωμέγα ☃ 音");
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        load(mode, [&](TArchiveSerializer& w) {
            {
                TArchiveWriteSection s(w, "__globalInts");
                w.writeInt(2, "cnt");
                ArchiveWriteTextBytes("zoom", w, TArchiveKey("key", 0));
                w.writeInt(-7, TArchiveKey("val", 0));
                ArchiveWriteTextBytes("rate", w, TArchiveKey("key", 1));
                w.writeInt(48000, TArchiveKey("val", 1));
            }
            {
                TArchiveWriteSection s(w, "__globalDoubles");
                w.writeInt(1, "cnt");
                ArchiveWriteTextBytes("gain", w, TArchiveKey("key", 0));
                w.writeDouble(0.1, TArchiveKey("val", 0));
            }
            {
                TArchiveWriteSection s(w, "__globalStrings");
                w.writeInt(1, "cnt");
                ArchiveWriteTextBytes("title", w, TArchiveKey("key", 0));
                ArchiveWriteUtf8String(nonLatin, w, TArchiveKey("val", 0));
            }
        });
        const QByteArray file = save(mode);
        EXPECT_EQ(entries(mode, file, "__globalInts"),
                  (QMap<QByteArray, QString>{{"zoom", "-7"}, {"rate", "48000"}}));
        EXPECT_EQ(entries(mode, file, "__globalDoubles"), (QMap<QByteArray, QString>{{"gain", "0.10000000000000001"}}));
        EXPECT_EQ(entries(mode, file, "__globalStrings"), (QMap<QByteArray, QString>{{"title", nonLatin}}));
        EXPECT_FALSE(hasMap(mode, file, "__globalBools"));
    }
}

TEST_F(GlobalKeyStore, LoadingReplacesEveryMap)
{
    load(0, [](TArchiveSerializer& w) {
        TArchiveWriteSection s(w, "__globalDoubles");
        w.writeInt(1, "cnt");
        ArchiveWriteTextBytes("gain", w, TArchiveKey("key", 0));
        w.writeDouble(2.5, TArchiveKey("val", 0));
    });
    SetGlobalBool("before", true);
    // The group's section without "__globalDoubles".
    load(0, [](TArchiveSerializer& w) {
        TArchiveWriteSection s(w, "__globalBools");
        w.writeInt(1, "cnt");
        ArchiveWriteTextBytes("after", w, TArchiveKey("key", 0));
        w.writeBool(true, TArchiveKey("val", 0));
    });
    EXPECT_FALSE(GetGlobalBool("before")) << "a second load does not merge";
    EXPECT_TRUE(GetGlobalBool("after"));
    EXPECT_FALSE(hasMap(0, save(0), "__globalDoubles"));

    // A file without the group's section leaves every map empty.
    TArchiveSerializer other(0, "GlobalObjects");
    other.writeInt(1, "unrelated");
    loadBytes(0, other.data());
    EXPECT_FALSE(GetGlobalBool("after"));
    const QByteArray file = save(0);
    for (const char* map : kMapSections)
        EXPECT_FALSE(hasMap(0, file, map)) << map;
}

TEST_F(GlobalKeyStore, DamagedEntriesReadAsSpecified)
{
    const struct
    {
        const char* label;
        std::function<void(TArchiveSerializer&)> fill;
        QMap<QByteArray, QString> expected;
    } cases[] = {
        {"no count",
         [](TArchiveSerializer& w) {
             TArchiveWriteSection s(w, "__globalBools");
             ArchiveWriteTextBytes("lost", w, TArchiveKey("key", 0));
             w.writeBool(true, TArchiveKey("val", 0));
         },
         {}},
        {"duplicate keys: the later index wins",
         [](TArchiveSerializer& w) {
             TArchiveWriteSection s(w, "__globalBools");
             w.writeInt(2, "cnt");
             ArchiveWriteTextBytes("twice", w, TArchiveKey("key", 0));
             w.writeBool(false, TArchiveKey("val", 0));
             ArchiveWriteTextBytes("twice", w, TArchiveKey("key", 1));
             w.writeBool(true, TArchiveKey("val", 1));
         },
         {{"twice", "true"}}},
        {"negative count",
         [](TArchiveSerializer& w) {
             TArchiveWriteSection s(w, "__globalBools");
             w.writeInt(-4, "cnt");
         },
         {}},
        {"entries missing: empty key, default value",
         [](TArchiveSerializer& w) {
             TArchiveWriteSection s(w, "__globalBools");
             w.writeInt(3, "cnt");
             ArchiveWriteTextBytes("first", w, TArchiveKey("key", 0));
             w.writeBool(true, TArchiveKey("val", 0));
         },
         {{"first", "true"}, {"", "false"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        load(0, c.fill);
        EXPECT_EQ(entries(0, save(0), "__globalBools"), c.expected);
    }
}

} // namespace
