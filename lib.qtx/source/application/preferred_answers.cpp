#include "lib.qtx/source/application/preferred_answers.h"

#include "lib.qtx/source/application/message_box.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/archives/archive_text_values.h"
#include "foundation/settings/auto_setting.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using TAnswerEntry = std::pair<QByteArray, TStoredAnswer>;
using TAnswerStore = TFlexVector<TAnswerEntry>;

TAnswerStore& Store()
{
    static TAnswerStore store;
    return store;
}

// strcmp order of the zero-terminated key data: unsigned bytes.
bool KeyLess(const QByteArray& a, const QByteArray& b)
{
    return std::strcmp(a.constData(), b.constData()) < 0;
}

bool KeyEqual(const QByteArray& a, const QByteArray& b)
{
    return std::strcmp(a.constData(), b.constData()) == 0;
}

// First entry whose key is not less than the wanted one.
qsizetype LowerBound(const QByteArray& key)
{
    const TAnswerStore& store = Store();
    qsizetype low = 0;
    qsizetype high = store.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (KeyLess(store[middle].first, key))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Index of the key, or -1. Small stores are scanned; they stay in order anyway.
qsizetype IndexOf(const QByteArray& key)
{
    const TAnswerStore& store = Store();
    if (store.size() <= 8) {
        for (qsizetype i = 0; i < store.size(); ++i) {
            if (KeyEqual(store[i].first, key))
                return i;
        }
        return -1;
    }
    const qsizetype at = LowerBound(key);
    return at < store.size() && KeyEqual(store[at].first, key) ? at : -1;
}

void ReadGroup(TArchiveDeserializer& reader)
{
    ReadPreferredAnswers(reader);
}

TAutoSetting& AnswersGroup()
{
    static TAutoSetting group(102, "DialogUtil", &ReadGroup, &WritePreferredAnswers, "UserPreferredAnswers",
                              QStringLiteral("Preferences/UserPreferredAnswers.dat"), "Preferred answers",
                              TAutoSetting::LoadAtStart | TAutoSetting::SaveAtExit | TAutoSetting::BinaryFile);
    return group;
}

// The group registers while static objects are built, like every group.
[[maybe_unused]] TAutoSetting& gAnswersGroup = AnswersGroup();

void MarkChanged()
{
    AnswersGroup().modified = true;
}

// More entries than any program asks about: the rest of a damaged file.
constexpr qint32 kMaxAnswers = 65536;

bool gInfoShowing = false;

// TFlexVector grows at the end only: place the new entry there, then rotate it in.
void InsertAt(qsizetype at, TAnswerEntry entry)
{
    TAnswerStore& store = Store();
    store.emplaceBack(std::move(entry));
    std::rotate(store.begin() + at, store.end() - 1, store.end());
}

void RemoveAt(qsizetype at)
{
    TAnswerStore& store = Store();
    std::rotate(store.begin() + at, store.begin() + at + 1, store.end());
    store.removeLast();
}

} // namespace

TAutoSetting& PreferredAnswersGroup()
{
    return AnswersGroup();
}

TStoredAnswer GetPreferredAnswer(const QByteArray& key)
{
    const qsizetype at = IndexOf(key);
    return at < 0 ? TStoredAnswer{} : Store()[at].second;
}

void SetPreferredAnswer(const QByteArray& key, int answer, int scope)
{
    const TStoredAnswer value{answer, true, scope};
    const qsizetype at = IndexOf(key);
    if (at >= 0) {
        TStoredAnswer& stored = Store()[at].second;
        const bool sameAnswer = stored.present && stored.answer == answer;
        const bool becomesLasting = stored.scope != 0 && scope == 0;
        if (sameAnswer && !becomesLasting)
            return;
        stored = value;
    } else {
        InsertAt(LowerBound(key), TAnswerEntry(key, value));
    }
    MarkChanged();
}

void RemovePreferredAnswer(const QByteArray& key)
{
    const qsizetype at = IndexOf(key);
    if (at < 0)
        return;
    RemoveAt(at);
    MarkChanged();
}

void ResetPreferredAnswers()
{
    if (Store().isEmpty())
        return;
    Store().clear();
    MarkChanged();
}

bool ReadPreferredAnswers(TArchiveDeserializer& reader)
{
    Store().clear();
    const TArchiveReadSection section(reader, "upa");
    if (!section.exists())
        return false;
    const qint32 count = std::min(reader.readInt(0, "cnt"), kMaxAnswers);
    for (qint32 i = 0; i < count; ++i) {
        QByteArray key;
        if (!ArchiveReadTextBytes(key, reader, TArchiveKey("key", i)))
            continue;
        TStoredAnswer answer;
        {
            const TArchiveReadSection entry(reader, TArchiveKey("val", i));
            if (entry.exists() && reader.hasKey("opt")) {
                answer.answer = reader.readInt64(0, "opt");
                answer.present = true;
            }
        }
        // A later duplicate replaces the earlier one.
        const qsizetype at = IndexOf(key);
        if (at >= 0)
            Store()[at].second = answer;
        else
            InsertAt(LowerBound(key), TAnswerEntry(key, answer));
    }
    return true;
}

void WritePreferredAnswers(TArchiveSerializer& writer)
{
    TAnswerStore lasting;
    for (const TAnswerEntry& entry : Store()) {
        if (entry.second.scope == 0)
            lasting.emplaceBack(entry);
    }
    if (lasting.isEmpty())
        return;
    const TArchiveWriteSection section(writer, "upa");
    writer.writeInt(qint32(lasting.size()), "cnt");
    for (qsizetype i = 0; i < lasting.size(); ++i) {
        ArchiveWriteTextBytes(lasting[i].first, writer, TArchiveKey("key", qint32(i)));
        const TArchiveWriteSection entry(writer, TArchiveKey("val", qint32(i)));
        if (lasting[i].second.present)
            writer.writeInt64(lasting[i].second.answer, "opt");
    }
}

void ConnectPreferredAnswersInfo(QWidget* widget)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (widget == nullptr || application == nullptr ||
        application->metaObject()->indexOfSlot("_InfoAboutDefaultOptions(bool)") < 0)
        return;
    // Queued: the hint must not open inside the click of the question box.
    QObject::connect(widget, SIGNAL(clicked(bool)), application, SLOT(_InfoAboutDefaultOptions(bool)),
                     Qt::QueuedConnection);
}

void ShowPreferredAnswersInfo(bool checked)
{
    if (!checked || gInfoShowing)
        return;
    gInfoShowing = true;
    TPreferredAnswer preferred(0, "PrefAnswerInfo", 0, 0);
    ShowWarningMessageWithOption(
        &preferred, QCoreApplication::translate("QMessageBox", "To reset the default answers, select \"File > "
                                                               "Preferences > Global\", select the \"Options\" "
                                                               "tab, and click \"Reset Default Answers\"."));
    gInfoShowing = false;
}
