#include "source/metadata/id3/id3v2_rich_text.h"

#include "source/metadata/display/html_text.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_frame_table.h"
#include "source/metadata/id3/id3_tag_model.h"

#include <QtGui/QPixmap>

#include <algorithm>

void Id3v2ToRichText(const QByteArray& tag, QString& text, QPixmap& picture, QMap<QString, QString>* values)
{
    if (tag.isEmpty())
        return;
    Id3FrameMap known, special, other;
    SplitId3Frames(ExtractId3Frames(tag), known, special, other);

    QList<QByteArray> ids = known.uniqueKeys();
    std::sort(ids.begin(), ids.end(), &Id3FrameIdLess);
    bool headed = false;
    for (const QByteArray& id : std::as_const(ids)) {
        for (auto it = known.constFind(id); it != known.cend() && it.key() == id; ++it) {
            QString description;
            const QString value = Id3FrameValue(id, it.value(), &description);
            if (value.isEmpty())
                continue;
            if (!headed) {
                text += MetaDataHtml::Bold(QStringLiteral("ID3v2")) + QLatin1String(MetaDataHtml::kBreak);
                headed = true;
            }
            QString label = description.isEmpty() ? Id3FrameName(id) : description;
            if (label.isEmpty())
                label = QString::fromLatin1(id);
            if (values)
                values->insert(QStringLiteral("@Id3v2_%1@").arg(QLatin1String(id)), value);
            else
                text += MetaDataHtml::Row(MetaDataHtml::Escape(label), value);
        }
    }

    // Values are asked for on worker threads too, where no pixmap may be made.
    const auto pictureFrame = special.constFind("APIC");
    if (!values && pictureFrame != special.cend())
        picture = DecodeId3Picture(pictureFrame.value(), nullptr, nullptr, nullptr);
}

QList<QPair<QString, QString>> Id3v2VariableList()
{
    QList<QPair<QString, QString>> variables;
    const QMap<QByteArray, QString>& names = Id3FrameNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        variables.append({QStringLiteral("Id3v2_") + QLatin1String(it.key()), it.value()});
    return variables;
}
