// The file group: its items, active item and activation history, its
// single document type, its records, group files and text lists, and the
// question before it is removed.

#include "tests/lib.qtx/source/documents/document_fixtures.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_files.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

namespace {

// What a group reported to its project function.
struct TPathReports
{
    QList<QPair<QString, int>> calls;
    TProjectFunction function()
    {
        return TProjectFunction([this](const TPath& path, TProjectFunction::EOpcode opcode) {
            calls.append({path.text(), int(opcode)});
        });
    }
};

class FileGroupTest : public DocumentsTest
{
protected:
    // A group of the project (so that it is deleted with it).
    TFileGroup* group() { return project->createFileGroup(2, TFileGroupId(), false); }
    TFileItem* item(const QString& name, bool open = true, bool temporary = false)
    {
        auto* result = new TFileItem(type.get());
        result->paths = TFilePathUnion(makeFile(name));
        result->isOpen = open;
        result->isTemporary = temporary;
        return result;
    }
    // The group's record written into an archive, for a second group to read.
    QByteArray recordOf(TFileGroup& source)
    {
        TArchiveSerializer writer(0, QByteArrayLiteral("WFileGroup"));
        source.writeRecord(writer, "sta");
        return writer.data();
    }
};

TEST_F(FileGroupTest, AddingTwelveFilesOpensTheFirstTen)
{
    TFileGroup* target = group();
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths.append(makeFile(QStringLiteral("f%1.tst").arg(i, 2, 10, QChar(u'0'))));
    paths.append(folder.filePath(QStringLiteral("missing.tst")));
    paths.append(makeFile(QStringLiteral("noType.xyz")));
    TTestMetaDocument untracked("Untracked", kOtherTypeId, "160", QStringLiteral("unt"));
    untracked.setFlag(TMetaDocument::EFlag::ProjectTracked, false);
    paths.append(makeFile(QStringLiteral("untracked.unt")));

    target->addFiles(paths);
    ASSERT_EQ(target->items().size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(target->items()[i]->isOpen, i < 10) << i;
        EXPECT_TRUE(target->items()[i]->isTemporary) << i; // the default project keeps none
        EXPECT_TRUE(target->items()[i]->id.isValid());
    }
    EXPECT_EQ(target->soloMetaDoc(), type.get());
}

TEST_F(FileGroupTest, AddingAnItemGivesItAnIdAndReportsItsPaths)
{
    TPathReports reports;
    TFileGroup standalone(TFileGroupId(5), reports.function());
    TFileItem* kept = item(QStringLiteral("kept.tst"));
    kept->id = TFileItemId(77);
    TFileItem* fresh = item(QStringLiteral("fresh.tst"));
    fresh->paths.names.append(QStringLiteral("fresh2.tst"));
    standalone.addItem(kept);
    standalone.addItem(fresh);
    EXPECT_EQ(kept->id, TFileItemId(77));
    EXPECT_TRUE(fresh->id.isValid());
    EXPECT_EQ(fresh->fileGroupId, TFileGroupId(5));
    ASSERT_EQ(reports.calls.size(), 3);
    EXPECT_EQ(reports.calls[2], qMakePair(fresh->paths.filePath(1), 0));
    standalone.deleteItem(fresh);
    EXPECT_EQ(reports.calls.size(), 5);
    EXPECT_EQ(reports.calls.last().second, 1);
}

TEST_F(FileGroupTest, ActiveItemFallsBackToTheNewestOpenedOfTheHistory)
{
    TFileGroup* target = group();
    TFileItem* a = item(QStringLiteral("a.tst"));
    TFileItem* b = item(QStringLiteral("b.tst"));
    TFileItem* c = item(QStringLiteral("c.tst"));
    for (TFileItem* each : {a, b, c})
        target->addItem(each);
    target->setActiveItem(a->id);
    target->setActiveItem(c->id);
    target->setActiveItem(b->id);

    target->deleteItem(b); // the active one
    EXPECT_FALSE(target->activeItemId().isValid());
    EXPECT_TRUE(target->ensureSomeValidActiveFileItemIfPossible(TFileItemId()));
    EXPECT_EQ(target->activeItemId(), c->id);

    // The excluded id is never chosen, even as the newest of the history.
    target->setActiveItem(TFileItemId());
    EXPECT_TRUE(target->ensureSomeValidActiveFileItemIfPossible(c->id));
    EXPECT_EQ(target->activeItemId(), a->id);

    // Closing drops the active item; with every item closed nothing qualifies.
    target->setItemOpened(a, false);
    EXPECT_FALSE(target->activeItemId().isValid());
    target->setItemOpened(c, false);
    EXPECT_FALSE(target->ensureSomeValidActiveFileItemIfPossible(TFileItemId()));
    EXPECT_TRUE(target->activationHistory().isEmpty()); // closed ids dropped on the way
}

TEST_F(FileGroupTest, ActivationHistoryMovesIdsToTheFrontAndKeepsOneHundred)
{
    TFileGroup* target = group();
    QList<TFileItemId> ids;
    for (int i = 0; i < 101; ++i)
        ids.append(TFileItemId(1000 + i));
    target->setActiveItem(ids[0]);
    target->setActiveItem(ids[1]);
    EXPECT_FALSE(target->setActiveItem(ids[1]));
    EXPECT_EQ(target->activationHistory(), (QList<TFileItemId>{ids[1], ids[0]}));
    target->setActiveItem(ids[0]);
    EXPECT_EQ(target->activationHistory(), (QList<TFileItemId>{ids[0], ids[1]}));
    for (const TFileItemId id : ids)
        target->setActiveItem(id);
    EXPECT_EQ(target->activationHistory().size(), TFileGroup::kActivationHistoryCapacity);
    EXPECT_FALSE(target->activationHistory().contains(ids[0]));
    EXPECT_EQ(target->activationHistory().first(), ids.last());
}

TEST_F(FileGroupTest, SoloTypeChangesOnlyWhenItMust)
{
    TTestMetaDocument other("OtherDoc", kOtherTypeId, "160", QStringLiteral("oth"));
    TFileGroup* target = group();
    QSignalSpy solo(target, &TFileGroup::signalSoloMetaDoc);
    EXPECT_EQ(target->soloMetaDoc(), nullptr);
    TFileItem* a = item(QStringLiteral("a.tst"));
    target->addItem(a);
    EXPECT_EQ(target->soloMetaDoc(), type.get());
    auto* b = new TFileItem(&other);
    b->paths = TFilePathUnion(makeFile(QStringLiteral("b.oth")));
    target->addItem(b);
    EXPECT_EQ(target->soloMetaDoc(), nullptr);
    target->deleteItem(b);
    EXPECT_EQ(target->soloMetaDoc(), nullptr); // until another item comes
    target->addItem(item(QStringLiteral("c.tst")));
    EXPECT_EQ(target->soloMetaDoc(), type.get());
    EXPECT_EQ(solo.size(), 3);
    for (TFileItem* each : target->items())
        target->deleteItem(each);
    EXPECT_EQ(target->soloMetaDoc(), nullptr);
    EXPECT_EQ(solo.size(), 4);
}

TEST_F(FileGroupTest, DirtyIsSignalledOncePerTransition)
{
    TFileGroup* target = group();
    const QString path = folder.filePath(QStringLiteral("g.wfg"));
    ASSERT_TRUE(target->writeGroupFileAt(path));
    QSignalSpy dirty(target, &TFileGroup::signalIsDirty);
    target->setDirty();
    target->setDirty();
    EXPECT_EQ(dirty.size(), 1);
    ASSERT_TRUE(target->writeGroupFileAt(path));
    EXPECT_FALSE(target->isDirty());
    target->setDirty();
    EXPECT_EQ(dirty.size(), 2);
}

TEST_F(FileGroupTest, GroupFileRoundTrip)
{
    TFileGroup* source = group();
    source->setUntitledName({QStringLiteral("Session"), false});
    TFileItem* a = item(QStringLiteral("a.tst"));
    TFileItem* b = item(QStringLiteral("b.tst"), false);
    TFileItem* dual = item(QStringLiteral("L.tst"));
    dual->paths.names.append(QStringLiteral("R.tst"));
    a->colour = QColor(10, 20, 30);
    for (TFileItem* each : {a, b, dual})
        source->addItem(each);
    source->setActiveItem(dual->id);
    source->layout().arrangement = "tabs";
    const QString path = folder.filePath(QStringLiteral("sub/Session.wfg"));
    ASSERT_TRUE(source->writeGroupFileAt(path));

    TFileGroup* loaded = group();
    ASSERT_TRUE(loaded->readGroupFile(path, TAny(TPath::parentPath(path))));
    EXPECT_EQ(TFileGroup::displayTitleOf(loaded), QStringLiteral("Session"));
    EXPECT_EQ(loaded->groupId(), source->groupId());
    ASSERT_EQ(loaded->items().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TFileItem* written = source->items()[i];
        const TFileItem* read = loaded->items()[i];
        EXPECT_EQ(read->paths, written->paths) << i;
        EXPECT_EQ(read->id, written->id) << i;
        EXPECT_EQ(read->isOpen, written->isOpen) << i;
        EXPECT_EQ(read->isTemporary, written->isTemporary) << i;
        EXPECT_EQ(read->colour, written->colour) << i;
        EXPECT_EQ(read->metaDocument, type.get()) << i;
    }
    EXPECT_EQ(loaded->activeItemId(), dual->id);
    EXPECT_EQ(loaded->layout().arrangement, QByteArray("tabs"));
    EXPECT_EQ(loaded->layout().id, source->layout().id);
}

TEST_F(FileGroupTest, DamagedItemRecordsAreDroppedOneByOne)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("WFileGroup"));
    {
        const TArchiveWriteSection section(writer, "sta");
        writer.writeString(QStringLiteral("Mixed"), "Nam");
        writer.writeInt64(4242, "afi");
        const TArchiveWriteSection elements(writer, "ele");
        TFileItem good(type.get());
        good.paths = TFilePathUnion(makeFile(QStringLiteral("good.tst")));
        good.isOpen = true;
        {
            const TArchiveWriteSection unknown(writer, TArchiveKey("itm", 0));
            good.paths.write(writer, "Fnu");
            writer.writeCString(QByteArray("NoSuchType"), "typ");
        }
        {
            const TArchiveWriteSection empty(writer, TArchiveKey("itm", 1));
            writer.writeCString(QByteArray("TestDoc"), "typ");
        }
        good.write(writer, TArchiveKey("itm", 2));
    }
    const QString path = folder.filePath(QStringLiteral("mixed.wfg"));
    ASSERT_TRUE(writer.saveAs(path));

    TFileGroup* loaded = group();
    ASSERT_TRUE(loaded->readGroupFile(path, TAny()));
    ASSERT_EQ(loaded->items().size(), 1);
    EXPECT_EQ(loaded->items().first()->paths.names, QStringList{QStringLiteral("good.tst")});
    // "afi" names no item: the first opened one becomes active.
    EXPECT_EQ(loaded->activeItemId(), loaded->items().first()->id);
    EXPECT_TRUE(loaded->groupId().isValid());
}

TEST_F(FileGroupTest, DamagedOrForeignGroupFilesAreNotRead)
{
    TFileGroup* source = group();
    source->addItem(item(QStringLiteral("x.tst")));
    const QString good = folder.filePath(QStringLiteral("good.wfg"));
    ASSERT_TRUE(source->writeGroupFileAt(good));
    const QByteArray bytes = ReadAll(TPath(good).toSystemPath());

    TArchiveSerializer foreign(0, QByteArrayLiteral("Project"));
    source->writeRecord(foreign, "sta");
    struct TCase
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"foreign.wfg", foreign.data()},
        {"cut.wfg", bytes.left(bytes.size() - 9)},
        {"noise.wfg", QByteArray(300, char(0x11))},
    };
    for (const TCase& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        Put(TPath(path).toSystemPath(), c.content);
        TFileGroup* loaded = group();
        EXPECT_FALSE(loaded->readGroupFile(path, TAny())) << c.name;
        EXPECT_TRUE(loaded->items().isEmpty()) << c.name;
    }
    EXPECT_FALSE(group()->readGroupFile(folder.filePath(QStringLiteral("none.wfg")), TAny()));
}

TEST_F(FileGroupTest, RecordLeavesOutUnrecordedItemsAndTemplateFiles)
{
    TFileGroup* source = group();
    TFileItem* first = item(QStringLiteral("1.tst"));
    TFileItem* hidden = item(QStringLiteral("2.tst"));
    hidden->isRecorded = false;
    TFileItem* third = item(QStringLiteral("3.tst"));
    for (TFileItem* each : {first, hidden, third})
        source->addItem(each);

    const QByteArray bytes = recordOf(*source);
    TArchiveDeserializer reader(0, bytes, true, false);
    {
        const TArchiveReadSection section(reader, "sta");
        const TArchiveReadSection elements(reader, "ele");
        ASSERT_TRUE(elements.exists());
        EXPECT_TRUE(reader.hasKey(TArchiveKey("itm", 0)));
        EXPECT_TRUE(reader.hasKey(TArchiveKey("itm", 1))); // the third, with no gap
        EXPECT_FALSE(reader.hasKey(TArchiveKey("itm", 2)));
    }

    project->setTemplateMode(3);
    const QByteArray withoutFiles = recordOf(*source);
    project->setTemplateMode(0);
    TArchiveDeserializer templateReader(0, withoutFiles, true, false);
    const TArchiveReadSection section(templateReader, "sta");
    EXPECT_FALSE(templateReader.hasKey("ele"));
}

TEST_F(FileGroupTest, RecordWithoutFilesReadsAsAnEmptyGroup)
{
    TFileGroup* source = group();
    source->addItem(item(QStringLiteral("t.tst")));
    project->setTemplateMode(3);
    const QByteArray bytes = recordOf(*source);
    project->setTemplateMode(0);
    TArchiveDeserializer reader(0, bytes, true, false);
    TFileGroup* loaded = group();
    EXPECT_TRUE(loaded->readRecord(reader, "sta"));
    EXPECT_TRUE(loaded->items().isEmpty());
    EXPECT_FALSE(loaded->readRecord(reader, "nothing"));
}

TEST_F(FileGroupTest, TextExportWritesEveryPathOfEveryItem)
{
    TFileGroup* source = group();
    TFileItem* dual = item(QStringLiteral("L.tst"));
    dual->paths.names.append(QStringLiteral("R.tst"));
    source->addItem(dual);
    source->addItem(item(QStringLiteral("mono.tst")));

    struct TCase
    {
        QString target;
        QString written;
    } cases[] = {
        {folder.filePath(QStringLiteral("list")), folder.filePath(QStringLiteral("list.txt"))},
        {folder.filePath(QStringLiteral("list2.txt")), folder.filePath(QStringLiteral("list2.txt"))},
        {folder.filePath(QStringLiteral("list3.csv")), folder.filePath(QStringLiteral("list3.csv.txt"))},
    };
    for (const TCase& c : cases) {
        const QString written = source->exportFilePathsAsText(c.target);
        EXPECT_EQ(TPath(written), TPath(c.written));
        const QByteArray text = ReadAll(TPath(written).toSystemPath());
        const QByteArray expected = QByteArray("\xEF\xBB\xBF") + TPath::nativeText(dual->paths.filePath(0)).toUtf8()
                                    + '\n' + TPath::nativeText(dual->paths.filePath(1)).toUtf8() + '\n'
                                    + TPath::nativeText(source->items()[1]->paths.filePath(0)).toUtf8() + '\n';
        EXPECT_EQ(text, expected);
    }
    // A target that cannot be written reports failure.
    EXPECT_TRUE(source->exportFilePathsAsText(folder.filePath(QStringLiteral("no/such/folder/list"))).isEmpty());

    auto format = std::make_shared<AFileFormat>();
    format->formatKey = "txt";
    EXPECT_TRUE(source->doc_writeToFile(nullptr, format, folder.filePath(QStringLiteral("w")), {}, nullptr, {}, true));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("w.txt"))));
    EXPECT_TRUE(source->doc_writeToFile(nullptr, {}, folder.filePath(QStringLiteral("w.wfg")), {}, nullptr, {}, true));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("w.wfg"))));
}

TEST_F(FileGroupTest, GroupFileIsNotWrittenWhileTheProjectIsBusy)
{
    TFileGroup* target = group();
    const QString path = folder.filePath(QStringLiteral("busy.wfg"));
    {
        const TProject::TBusyScope busy(*project);
        EXPECT_FALSE(target->writeGroupFileAt(path));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(target->isDirty());
}

TEST_F(FileGroupTest, RemovalQuestionsDependOnWhatTheGroupHolds)
{
    struct TCase
    {
        bool persistent;
        bool items;
        bool onlyGroup;
        const char* question; // null: none
        bool agreed;          // the question's default answer
    } cases[] = {
        {true, true, false,
         "The file group contains files marked as persistent for this project. Closing the file group will result "
         "in the removal of all these files from the project.",
         false},
        {false, true, false, "This file group and all its files will be removed from the project and closed.", true},
        {false, false, false, "This empty file group is going to be removed from the project.", true},
        {false, false, true, nullptr, true},
    };
    for (const TCase& c : cases) {
        project->closeAllFileGroups();
        TFileGroup* target = group();
        if (!c.onlyGroup)
            group();
        if (c.items)
            target->addItem(item(QStringLiteral("q.tst"), true, !c.persistent));
        TLogCapture capture;
        EXPECT_EQ(target->confirmAndClose(false, true), c.agreed) << c.question;
        QStringList boxes;
        for (const QString& text : capture.texts()) {
            if (text.startsWith(QStringLiteral("Message box: ")))
                boxes.append(text.mid(13));
        }
        if (c.question)
            EXPECT_EQ(boxes, QStringList{QString::fromLatin1(c.question)});
        else
            EXPECT_TRUE(boxes.isEmpty());
    }
}

TEST_F(FileGroupTest, ClosingTheDocumentsOfAGroupAsksEachOne)
{
    TFileGroup* target = activeGroup();
    const TRetainPtr<TDocument> a = open(makeFile(QStringLiteral("a.tst")));
    const TRetainPtr<TDocument> b = open(makeFile(QStringLiteral("b.tst")));
    ASSERT_TRUE(target->containsDocument(a.get()) && target->containsDocument(b.get()));
    b->lock();
    EXPECT_FALSE(target->confirmAndClose(true, false));
    EXPECT_TRUE(target->containsDocument(a.get()));
    b->unlock();
    EXPECT_TRUE(target->confirmAndClose(true, false));
    EXPECT_TRUE(target->openDocuments().isEmpty());
}

TEST_F(FileGroupTest, ModelCellOfTheGroup)
{
    TFileGroup* target = group();
    DocumentUiHooks().highlightColor = [] { return QColor(Qt::yellow); };
    const QStandardItem* cell = target->modelItem();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->type(), 1002);
    EXPECT_FALSE(cell->isSelectable());
    project->setActiveFileGroup(target->groupId(), false);
    EXPECT_EQ(cell->data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::yellow));
    project->setActiveFileGroup(project->fileGroups().first()->groupId(), false);
    EXPECT_NE(cell->data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(cell->data(Qt::DisplayRole).toString(), TFileGroup::displayTitleOf(target));
}

TEST_F(FileGroupTest, StreamFormFollowsTheItems)
{
    TFileGroup* target = group();
    const auto stream = [target] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        target->writeToStream(out);
        return bytes;
    };
    const QByteArray empty = stream();
    EXPECT_EQ(stream(), empty);
    target->addItem(item(QStringLiteral("s.tst")));
    EXPECT_NE(stream(), empty);
    EXPECT_FALSE(TFileGroup::layoutToBytes(target->layout()).isEmpty());
}

TEST_F(FileGroupTest, ReleasesNeverDeleteAGroup)
{
    TFileGroup* target = group();
    {
        const TRetainPtr<TDocument> held(target);
    }
    EXPECT_TRUE(project->fileGroups().contains(target));
    EXPECT_TRUE(manager->isLiveDocument(target));
}

} // namespace
