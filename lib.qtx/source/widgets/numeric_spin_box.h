#pragma once

// The numeric entry fields of dialogs, tool windows and item editors.
//
// ANumericSpinBox splits its text into sections laid out by an input mask
// (sign, integer part, decimals; hours, minutes and so on in subclasses).
// The user steps the section under the text cursor with the arrow keys, the
// wheel or a vertical mouse drag. Typed text is taken over only on Return,
// on focus loss, before stepping, when the owner asks (_CommitData) or, when
// asked, one second after the last edit. The box remembers the value it was
// given (so a value more precise than the text survives the editor), an
// optional default value and the 25 most recent values, and copies and
// pastes exact values between boxes of the same class and layout.
//
// TNumericSpinBox: a decimal number with a number of decimals and a unit
// suffix (with an optional singular form for values from 0 to 1).
//
// Main thread only.

#include "foundation/containers/object_list.h"
#include "lib.qtx/source/widgets/spin_box.h"

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QRegularExpressionValidator>

#include <climits>
#include <cstdint>

class TFullTextModeLineEdit;

// The validator of the box's line edit: accepts anything until a pattern
// enables it.
class TNumericEditValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    explicit TNumericEditValidator(QObject* parent);
    ~TNumericEditValidator() override;

    void setPatternEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    bool isPatternEnabled() const { return m_enabled != 0; }

    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

private:
    int m_enabled = 0;
};

// One entry of a box's value history.
class TNumericValueMemento : public TListElement
{
public:
    TNumericValueMemento() = default;
    TNumericValueMemento(double value, const QString& text);
    ~TNumericValueMemento() override;

    int32_t obj_compare(const TObject& other, int64_t context) const override;
    bool obj_isEqual(const TObject& other, int64_t context) const override;
    TObject* obj_createClone(int64_t context) const override;
    // "val" and "Txt" in a section under the key; reading also takes the
    // older "txt". False when the section is missing.
    void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const override;
    bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key) override;

    double value = 0.0;
    QString text;
};

class ANumericSpinBox : public ASpinBox
{
    Q_OBJECT
    Q_PROPERTY(double min READ minimum WRITE setMinimum)
    Q_PROPERTY(double max READ maximum WRITE setMaximum)
    Q_PROPERTY(bool ShowPlusSign READ showPlusSign WRITE setShowPlusSign)
    Q_PROPERTY(bool ShowPlusMinus READ showPlusMinus WRITE setShowPlusMinus)
    Q_PROPERTY(int PreferredFocusSection READ preferredFocusSection WRITE setPreferredFocusSection)

public:
    // Section kinds the base gives a meaning of its own.
    static constexpr int kSignSection = 0;
    static constexpr int kIntegerSection = 1;
    static constexpr int kFractionSection = 2;
    static constexpr int kMaxHistory = 25;

    explicit ANumericSpinBox(QWidget* parent = nullptr);
    ~ANumericSpinBox() override;

    // --- values ---
    // The value to use: the exact value given while the user changed
    // nothing the text shows, clamped to the range.
    double value() const;
    float floatValue() const { return float(value()); }
    // Truncated toward zero.
    int intValue() const { return int(value()); }
    qint64 int64Value() const { return qint64(value()); }
    // Not clamped: a value outside the range shows "Invalid".
    void setValue(double x);
    void setIntValue(int x) { setValue(double(x)); }
    void setInt64Value(qint64 x) { setValue(double(x)); }
    void setRange(double min, double max);
    void setRange(qint64 min, qint64 max) { setRange(double(min), double(max)); }
    void setRange(int min, int max) { setRange(double(min), double(max)); }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // One bound, without re-clamping the value.
    void setMinimum(double min);
    void setMaximum(double max);
    void setDefaultValue(double x);
    bool hasDefaultValue() const { return m_hasDefault; }
    // The value of the menu entry "Default Value".
    double defaultMenuValue() const { return m_defaultValue; }
    double originalValue() const { return m_originalValue; }
    double currentValue() const { return m_currentValue; }
    bool isInteractive() const { return m_interactive; }
    void setAutoInterpret(bool on) { m_autoInterpret = on; }
    // Value changes emit signals only while this is set.
    void setNotify(bool on) { m_notify = on; }
    bool notifies() const { return m_notify; }
    int pendingEdits() const { return m_pendingEdits; }
    bool isInStepMode() const { return m_stepMode; }
    // Off (item editors): sections are laid out and selected without focus.
    bool selectOnlyWhenFocused() const { return m_selectOnlyWhenFocused; }
    void setSelectOnlyWhenFocused(bool on) { m_selectOnlyWhenFocused = on; }

    bool showPlusSign() const { return m_showPlusSign; }
    void setShowPlusSign(bool on);
    bool showPlusMinus() const { return m_showPlusMinus; }
    void setShowPlusMinus(bool on);
    int preferredFocusSection() const { return m_preferredFocusSection; }
    void setPreferredFocusSection(int section) { m_preferredFocusSection = section; }
    const QString& suffix() const { return m_suffix; }
    const QString& suffixSingular() const { return m_suffixSingular; }
    // The singular suffix for values from 0 to 1 when there is one, else the suffix.
    QString suffixFor(double x) const;

    // --- sections ---
    const QString& inputMask() const { return m_inputMask; }
    const QStringList& literals() const { return m_literals; }
    int sectionCount() const { return int(m_sectionKinds.size()); }
    int sectionKind(int section) const;
    const QString& validatorPattern() const { return m_validatorPattern; }
    // The display text with the sign made explicit: a blank in the sign
    // place becomes "+", and a blank follows a sign.
    QString normalizedText() const;
    QStringList sectionTexts() const;
    // Blanks removed; "+" gives 1, "-" gives -1, anything else its number (0
    // when it is none).
    QList<double> sectionValues() const;
    // The section a text position belongs to (after a literal: the section
    // before it); clamped to the existing sections, or -1 without sections.
    int sectionAt(int position, bool clamped) const;
    // Start and length of a section in the normalised text; length 0 when
    // it does not exist.
    QPair<int, int> sectionRange(int section) const;
    void selectSection(int section);
    // PreferredFocusSection when it exists, else the last integer section,
    // else the last section; -1 without sections.
    int preferredSection() const;
    int cursorSection() const;

    // --- copy and paste between boxes of the same class and layout ---
    void copy();
    bool canPaste() const;
    void paste();

    // --- value history ---
    const TFlexList<TNumericValueMemento>& history() const { return m_history; }
    // Puts the value and the line edit's text first, without duplicates.
    void recordHistory() const;

    // --- QAbstractSpinBox and the controllable parameter ---
    void stepBy(int steps) override;
    void clear() override;
    QString sizeHintText() const override;
    // The value query of the controllable parameter: the current value.
    double defaultValue() const override;
    // Records the current value, then writes the history under the key.
    void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const override;
    // Reads the history; always false, as the box has no state of its own.
    bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key) override;

    TFullTextModeLineEdit* fullTextLineEdit() const { return m_lineEdit; }

    // --- virtual operations, in slot order ---
    virtual void stepSection(int section, int steps) = 0;
    // The value of the line edit's current text.
    virtual double valueFromText() const = 0;
    // The text of a value, without suffix.
    virtual QString textFromValue(double x) const = 0;
    // Rebuilds sections, literals, input mask and validator pattern.
    virtual void updateLayout() {}

signals:
    // Declared for owners that move the focus between boxes; the box never emits it.
    void signalWantNewSection(int iNewSection);
    void signalNewValue(double x);
    void signalStepBy(int steps);

protected:
    // --- section protocol for updateLayout ---
    void clearSections();
    void addSection(const QString& maskCharacters, int kind);
    void addLiteral(const QString& text);
    void setValidatorPattern(const QString& pattern) { m_validatorPattern = pattern; }
    void finishSections();

    // A value from the user: interpretation, stepping, keys, menu and paste.
    void applyValue(double x);
    void setSuffixTexts(const QString& suffix, const QString& singular);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void _SelectSection(int iSection);
    void _CommitData();
    void _InterpretText();
    void _CursorPositionChanged(int oldPos, int newPos);
    void _TextEdited(const QString& text);
    void _EditingFinished();
    void _StepBy(int nSteps);
    void _SelectionChanged();

private:
    class TUpdating;

    bool isOutOfRange(double x) const;
    double clamped(double x) const;
    void showText(const QString& text);
    // Rebuilds the layout when the suffix form differs between a and b.
    void formChange(double a, double b);
    void applySign(QChar sign);
    void enterStepMode(bool wheel);
    void endStepMode();
    int sectionAtPoint(const QPoint& linePosition) const;
    QList<QPair<int, int>> sectionRanges(const QString& text) const;

    // Written with the object state, which records the value first.
    mutable TFlexList<TNumericValueMemento> m_history;
    TFullTextModeLineEdit* m_lineEdit = nullptr;
    QString m_suffix;
    QString m_suffixSingular;
    double m_setValue = 0.0;
    double m_originalValue = 0.0;
    double m_defaultValue = 0.0;
    double m_min = 0.0;
    double m_max = 100.0;
    QList<int> m_sectionKinds;
    bool m_showPlusSign = false;
    bool m_showPlusMinus = false;
    bool m_selectOnlyWhenFocused = true;
    double m_currentValue = 0.0;
    int m_preferredFocusSection = INT_MAX;
    QString m_inputMask;
    QStringList m_literals;
    QString m_validatorPattern;
    TNumericEditValidator* m_validator = nullptr;
    int m_updating = 0;
    int m_pendingEdits = 0;
    int m_stepTimer = 0;
    int m_dragReferenceY = 0;
    bool m_notify = true;
    bool m_stepMode = false;
    bool m_dragStepping = false;
    bool m_interactive = false;
    bool m_hasDefault = false;
    int m_savedCursorPosition = -1;
    QPoint m_savedPointerPosition;
    QString m_shownText;
    QString m_setValueText;
    bool m_autoInterpret = false;
};

class TNumericSpinBox : public ANumericSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int NumDecimals READ numDecimals WRITE setNumDecimals)
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix)
    Q_PROPERTY(QString suffixSingular READ suffixSingular WRITE setSuffixSingular)

public:
    // The number formatter writes 0 to 9 decimals.
    static constexpr int kMaxDecimals = 9;

    explicit TNumericSpinBox(QWidget* parent = nullptr);
    ~TNumericSpinBox() override;

    int numDecimals() const { return m_numDecimals; }
    void setNumDecimals(int decimals);
    // "LUFS" and "LU" show as their small-capital look-alikes.
    void setSuffix(const QString& suffix);
    void setSuffixSingular(const QString& suffix);

    void stepSection(int section, int steps) override;
    double valueFromText() const override;
    QString textFromValue(double x) const override;
    void updateLayout() override;

private:
    int m_numDecimals = 0;
};
