#include "lib.qtx/source/widgets/audio_controls/time_signature_edit_box.h"

namespace {

QList<QByteArray> TimeSignaturePieces(const QString& text)
{
    QList<QByteArray> pieces;
    QByteArray piece;
    const QByteArray latin = text.toLatin1();
    for (qsizetype i = 0; i <= latin.size(); ++i) {
        const char c = i < latin.size() ? latin.at(i) : '/';
        if (c == ' ' || c == '/' || c == ':' || c == ';' || c == ',') {
            piece = piece.trimmed();
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    return pieces;
}

bool IsTimeSignatureNoteValue(int value)
{
    return value == 2 || value == 4 || value == 8 || value == 16;
}

QString TimeSignatureText(int beats, int noteValue)
{
    return QString::number(beats) + u'/' + QString::number(noteValue);
}

} // namespace

TTimeSignature ParseTimeSignature(const QString& text)
{
    TTimeSignature signature;
    const QList<QByteArray> pieces = TimeSignaturePieces(text);
    if (pieces.isEmpty()) {
        signature.bad = true;
        return signature;
    }
    signature.beats = pieces.at(0).toInt();
    if (signature.beats < 1 || signature.beats > 16) {
        signature.beats = signature.beats > 0 ? 16 : 1;
        signature.bad = true;
    }
    const int noteValue = pieces.size() >= 2 ? pieces.at(1).toInt() : 0;
    if (IsTimeSignatureNoteValue(noteValue))
        signature.noteValue = noteValue;
    else
        signature.bad = true;
    return signature;
}

TTimeSignatureValidator::TTimeSignatureValidator(QObject* parent)
    : QValidator(parent)
{
}

TTimeSignatureValidator::~TTimeSignatureValidator() = default;

QValidator::State TTimeSignatureValidator::validate(QString& input, int& position) const
{
    const QList<QByteArray> pieces = TimeSignaturePieces(input);
    if (pieces.size() != 2)
        return Intermediate;
    const int beats = pieces.at(0).toInt();
    if (beats < 1 || beats > 16)
        return Invalid;
    const int noteValue = pieces.at(1).toInt();
    if (IsTimeSignatureNoteValue(noteValue)) {
        if (!input.contains(u'/')) {
            input = TimeSignatureText(beats, noteValue);
            position = std::min(position, int(input.size()));
        }
        return Acceptable;
    }
    // The start of 16.
    return noteValue == 1 ? Intermediate : Invalid;
}

void TTimeSignatureValidator::fixup(QString& input) const
{
    const TTimeSignature signature = ParseTimeSignature(input);
    if (signature.bad)
        input = TimeSignatureText(signature.beats, signature.noteValue);
}

TTimeSignatureEditBox::TTimeSignatureEditBox(QWidget* parent)
    : QLineEdit(parent)
{
    setValidator(new TTimeSignatureValidator(this));
    connect(this, &QLineEdit::textEdited, this, &TTimeSignatureEditBox::_TextEdited);
}

TTimeSignatureEditBox::~TTimeSignatureEditBox() = default;

void TTimeSignatureEditBox::_TextEdited(const QString& text)
{
    const TTimeSignature signature = ParseTimeSignature(text);
    if (!signature.bad)
        emit signalNewSignature(signature.beats, signature.noteValue);
}

void SetTimeSignatureText(QLineEdit* lineEdit, int beats, int noteValue)
{
    lineEdit->setText(TimeSignatureText(beats, noteValue));
}

TTimeSignature GetTimeSignature(const QLineEdit* lineEdit)
{
    TTimeSignature signature = ParseTimeSignature(lineEdit->text());
    signature.bad = false;
    return signature;
}
