#pragma once

// A one-line field for a time signature such as 3/4 or 6/8: beats per bar 1
// to 16 over a note value of 2, 4, 8 or 16. Blanks, colons, semicolons and
// commas separate the parts as well as the slash. Main thread only.

#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>

class QLineEdit;

struct TTimeSignature
{
    int beats = 4;
    int noteValue = 4;
    // Some part was missing, out of range or no allowed note value.
    bool bad = false;
};

// The parts of a text, defaulted or limited where bad.
TTimeSignature ParseTimeSignature(const QString& text);

class TTimeSignatureValidator : public QValidator
{
    Q_OBJECT

public:
    explicit TTimeSignatureValidator(QObject* parent);
    ~TTimeSignatureValidator() override;

    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

class TTimeSignatureEditBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TTimeSignatureEditBox(QWidget* parent = nullptr);
    ~TTimeSignatureEditBox() override;

signals:
    // After every user edit that parses without fault.
    void signalNewSignature(int nBeatsPerBar, int nBeatsPerWholeNote);

private slots:
    void _TextEdited(const QString& text);
};

void SetTimeSignatureText(QLineEdit* lineEdit, int beats, int noteValue);
TTimeSignature GetTimeSignature(const QLineEdit* lineEdit);
