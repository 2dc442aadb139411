#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/number_text.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/standard_cursors.h"
#include "lib.qtx/source/widgets/full_text_mode_line_edit.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar kPlusMinus(0x00B1);
constexpr const char* kHistoryValueProperty = "_cm_HistoryValue";

// What Copy keeps for Paste: the exact value travels only between boxes of
// the same class and input mask.
struct TCopiedValue
{
    bool valid = false;
    double value = 0.0;
    QString inputMask;
    QByteArray className;
};

TCopiedValue& CopiedValue()
{
    static TCopiedValue copied;
    return copied;
}

QString WithoutBlanks(const QString& text)
{
    QString result = text;
    result.remove(u' ');
    return result;
}

// Positions a number fills in the mask before its decimal point. A blank
// literal right after the sign place takes one blank of the text, so it
// counts as a position too.
int MaskPositionsBeforePoint(const QString& mask)
{
    int count = 0;
    bool escaped = false;
    bool afterSign = false;
    for (const QChar c : mask) {
        if (!escaped && c == u'\\') {
            escaped = true;
            continue;
        }
        const bool literal = escaped || !(c == u'0' || c == u'9' || c == u'#');
        escaped = false;
        if (literal) {
            if (c == u'.')
                break;
            if (c == u' ' && afterSign)
                ++count;
            afterSign = false;
            continue;
        }
        ++count;
        afterSign = c == u'#';
    }
    return count;
}

int IntegerDigitCount(double x)
{
    // A double holds no more significant digits than this.
    constexpr int kMaxDigits = 17;
    double integer = std::floor(std::fabs(x));
    int digits = 1;
    while (integer >= 10.0 && digits < kMaxDigits) {
        integer = std::floor(integer / 10.0);
        ++digits;
    }
    return digits;
}

} // namespace

// ---- TNumericEditValidator

TNumericEditValidator::TNumericEditValidator(QObject* parent)
    : QRegularExpressionValidator(parent)
{
}

TNumericEditValidator::~TNumericEditValidator() = default;

QValidator::State TNumericEditValidator::validate(QString& input, int& position) const
{
    if (!m_enabled)
        return Acceptable;
    return QRegularExpressionValidator::validate(input, position);
}

void TNumericEditValidator::fixup(QString&) const
{
}

// ---- TNumericValueMemento

TNumericValueMemento::TNumericValueMemento(double value, const QString& text)
    : value(value)
    , text(text)
{
}

TNumericValueMemento::~TNumericValueMemento() = default;

int32_t TNumericValueMemento::obj_compare(const TObject& other, int64_t context) const
{
    if (obj_isEqual(other, context))
        return 0;
    const auto* memento = dynamic_cast<const TNumericValueMemento*>(&other);
    if (!memento)
        return -1;
    if (value != memento->value)
        return value < memento->value ? -1 : 1;
    return text < memento->text ? -1 : 1;
}

bool TNumericValueMemento::obj_isEqual(const TObject& other, int64_t) const
{
    const auto* memento = dynamic_cast<const TNumericValueMemento*>(&other);
    return memento && memento->value == value && memento->text == text;
}

TObject* TNumericValueMemento::obj_createClone(int64_t) const
{
    return new TNumericValueMemento(value, text);
}

void TNumericValueMemento::obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    TArchiveWriteSection section(writer, key);
    writer.writeDouble(value, "val");
    writer.writeString(text, "Txt");
}

bool TNumericValueMemento::obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    value = reader.readDouble(0.0, "val");
    text = reader.readString(reader.readString(QString(), "txt"), "Txt");
    return true;
}

// ---- ANumericSpinBox

class ANumericSpinBox::TUpdating
{
public:
    explicit TUpdating(int& counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~TUpdating() { --m_counter; }
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

private:
    int& m_counter;
};

namespace {

TObject* MakeMemento(const TAny&, int32_t, const char*)
{
    return new TNumericValueMemento;
}

} // namespace

ANumericSpinBox::ANumericSpinBox(QWidget* parent)
    : ASpinBox(parent)
    , m_history(1, &MakeMemento)
{
    m_lineEdit = new TFullTextModeLineEdit(this);
    m_lineEdit->setPlaceholderText(tr("Invalid"));
    setLineEdit(m_lineEdit);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_validator = new TNumericEditValidator(this);
    m_lineEdit->setValidator(m_validator);

    // A drag step runs after the mouse event that made it has been handled.
    connect(this, &ANumericSpinBox::signalStepBy, this, &ANumericSpinBox::_StepBy, Qt::QueuedConnection);
    connect(m_lineEdit, &QLineEdit::cursorPositionChanged, this, &ANumericSpinBox::_CursorPositionChanged);
    connect(m_lineEdit, &QLineEdit::textEdited, this, &ANumericSpinBox::_TextEdited);
    connect(m_lineEdit, &QLineEdit::selectionChanged, this, &ANumericSpinBox::_SelectionChanged);
    connect(this, &QAbstractSpinBox::editingFinished, this, &ANumericSpinBox::_EditingFinished);
    m_lineEdit->installEventFilter(this);
}

ANumericSpinBox::~ANumericSpinBox() = default;

// ---- values

bool ANumericSpinBox::isOutOfRange(double x) const
{
    return std::isnan(x) || x < m_min || x > m_max;
}

double ANumericSpinBox::clamped(double x) const
{
    if (std::isnan(x))
        return m_min;
    return std::clamp(x, m_min, std::max(m_min, m_max));
}

double ANumericSpinBox::value() const
{
    if (!m_interactive)
        return clamped(m_setValue);
    // The editor shows fewer decimals than a value may have: while the text
    // is the one of the given value, that value stands.
    if (textFromValue(m_currentValue).trimmed() == m_setValueText.trimmed())
        return clamped(m_setValue);
    return clamped(m_currentValue);
}

void ANumericSpinBox::setValue(double x)
{
    const double previous = m_currentValue;
    m_interactive = false;
    m_currentValue = x;
    m_setValue = x;
    m_setValueText = textFromValue(x);
    QString text = m_setValueText;
    if (!m_suffix.isEmpty())
        text += u' ' + suffixFor(x);
    showText(text);
    m_shownText = m_setValueText;
    m_originalValue = x;
    if (m_notify) {
        formChange(previous, x);
        emit signalNewValue(x);
    }
}

void ANumericSpinBox::setRange(double min, double max)
{
    if (min == m_min && max == m_max)
        return;
    m_min = min;
    m_max = max;
    updateLayout();
    if (isOutOfRange(m_currentValue))
        setValue(clamped(m_currentValue));
}

void ANumericSpinBox::setMinimum(double min)
{
    if (min == m_min)
        return;
    m_min = min;
    updateLayout();
}

void ANumericSpinBox::setMaximum(double max)
{
    if (max == m_max)
        return;
    m_max = max;
    updateLayout();
}

void ANumericSpinBox::setDefaultValue(double x)
{
    m_defaultValue = x;
    m_hasDefault = true;
}

void ANumericSpinBox::setShowPlusSign(bool on)
{
    if (on == m_showPlusSign)
        return;
    m_showPlusSign = on;
    updateLayout();
}

void ANumericSpinBox::setShowPlusMinus(bool on)
{
    if (on == m_showPlusMinus)
        return;
    m_showPlusMinus = on;
    updateLayout();
}

void ANumericSpinBox::setSuffixTexts(const QString& suffix, const QString& singular)
{
    m_suffix = suffix;
    m_suffixSingular = singular;
}

QString ANumericSpinBox::suffixFor(double x) const
{
    if (!m_suffixSingular.isEmpty() && x >= 0.0 && x <= 1.0)
        return m_suffixSingular;
    return m_suffix;
}

void ANumericSpinBox::formChange(double a, double b)
{
    if (m_suffixSingular.isEmpty())
        return;
    const auto singular = [](double x) { return x >= 0.0 && x <= 1.0; };
    if (singular(a) == singular(b))
        return;
    if (!m_sectionKinds.isEmpty()) {
        const int section = cursorSection();
        updateLayout();
        selectSection(std::clamp(section, 0, std::max(0, sectionCount() - 1)));
    } else {
        updateLayout();
        m_lineEdit->deselect();
    }
}

void ANumericSpinBox::applyValue(double x)
{
    m_lineEdit->setFullTextMode(false);
    if (x == m_currentValue)
        return;
    const double previous = m_currentValue;
    m_currentValue = clamped(x);
    m_shownText = textFromValue(m_currentValue);
    showText(m_shownText);
    if (m_currentValue == previous)
        return;
    m_interactive = true;
    if (m_notify) {
        formChange(previous, m_currentValue);
        emit signalNewValue(m_currentValue);
    }
}

void ANumericSpinBox::showText(const QString& text)
{
    const int section = m_sectionKinds.isEmpty() ? -1 : cursorSection();
    const bool invalid = isOutOfRange(m_currentValue);
    {
        const TUpdating updating(m_updating);
        if (invalid) {
            // The placeholder "Invalid" shows in the empty field.
            const QSignalBlocker blocker(m_lineEdit);
            m_lineEdit->setText(QString());
        } else {
            m_lineEdit->setText(text);
        }
    }
    if (invalid)
        return;
    if (section >= 0)
        selectSection(std::clamp(section, 0, sectionCount() - 1));
    else
        m_lineEdit->deselect();
}

void ANumericSpinBox::clear()
{
    QAbstractSpinBox::clear();
    m_interactive = true;
    m_setValueText.clear();
    if (m_hasDefault) {
        m_setValue = m_defaultValue;
        m_originalValue = m_defaultValue;
    } else {
        m_setValue = m_originalValue;
    }
}

double ANumericSpinBox::defaultValue() const
{
    return value();
}

// ---- sections

void ANumericSpinBox::clearSections()
{
    m_inputMask.clear();
    m_literals.clear();
    m_sectionKinds.clear();
    m_validatorPattern.clear();
}

void ANumericSpinBox::addSection(const QString& maskCharacters, int kind)
{
    m_inputMask += maskCharacters;
    m_sectionKinds.append(kind);
}

void ANumericSpinBox::addLiteral(const QString& text)
{
    static const QString kMaskCharacters = QStringLiteral("!#9<>ABDHNX\\abdhnx");
    m_literals.append(text);
    for (const QChar c : text) {
        if (kMaskCharacters.contains(c))
            m_inputMask += u'\\';
        m_inputMask += c;
    }
}

void ANumericSpinBox::finishSections()
{
    if (!m_literals.isEmpty() && m_literals.last() != QStringLiteral(" ")) {
        QString& last = m_literals.last();
        qsizetype end = last.size();
        while (end > 0 && last.at(end - 1).isSpace())
            --end;
        last.truncate(end);
    }
    m_inputMask = m_inputMask.trimmed();
    if (hasFocus())
        m_lineEdit->setInputMask(m_inputMask);
    if (!m_validatorPattern.isEmpty()) {
        m_validator->setRegularExpression(QRegularExpression(m_validatorPattern));
        m_validator->setPatternEnabled(true);
    } else {
        m_validator->setPatternEnabled(false);
    }
    invalidateSizeHints();
}

int ANumericSpinBox::sectionKind(int section) const
{
    return section >= 0 && section < m_sectionKinds.size() ? m_sectionKinds.at(section) : -1;
}

QString ANumericSpinBox::normalizedText() const
{
    QString text = m_lineEdit->displayText();
    if (text.startsWith(u' ') && m_inputMask.startsWith(u'#'))
        text[0] = u'+';
    if ((text.startsWith(u'+') || text.startsWith(u'-')) && text.size() >= 2 && text.at(1) != u' ')
        text.insert(1, u' ');
    return text;
}

QStringList ANumericSpinBox::sectionTexts() const
{
    const QString text = normalizedText();
    QStringList pieces;
    qsizetype from = 0;
    for (const QString& literal : m_literals) {
        if (literal.isEmpty())
            continue;
        const qsizetype at = text.indexOf(literal, from);
        if (at < 0)
            break;
        if (at > from)
            pieces.append(text.mid(from, at - from));
        from = at + literal.size();
    }
    if (from < text.size())
        pieces.append(text.mid(from));
    return pieces;
}

QList<double> ANumericSpinBox::sectionValues() const
{
    QList<double> values;
    for (const QString& piece : sectionTexts()) {
        const QString compact = WithoutBlanks(piece);
        if (compact == QStringLiteral("+")) {
            values.append(1.0);
        } else if (compact == QStringLiteral("-")) {
            values.append(-1.0);
        } else {
            bool ok = false;
            const double number = compact.toDouble(&ok);
            values.append(ok ? number : 0.0);
        }
    }
    return values;
}

int ANumericSpinBox::sectionAt(int position, bool clamped) const
{
    const QString text = normalizedText();
    int section = 0;
    qsizetype from = 0;
    for (const QString& literal : m_literals) {
        const qsizetype at = text.indexOf(literal, from);
        if (at < 0) {
            --section;
            break;
        }
        const qsizetype end = at + literal.size();
        if (end >= position)
            break;
        if (at != 0)
            ++section;
        from = end;
    }
    if (!clamped)
        return section;
    if (m_sectionKinds.isEmpty())
        return -1;
    return std::clamp(section, 0, sectionCount() - 1);
}

QList<QPair<int, int>> ANumericSpinBox::sectionRanges(const QString& text) const
{
    QList<QPair<int, int>> ranges;
    qsizetype from = 0;
    for (const QString& literal : m_literals) {
        const qsizetype at = literal.isEmpty() ? -1 : text.indexOf(literal, from);
        if (at < 0)
            break;
        if (at > from)
            ranges.append({int(from), int(at - from)});
        from = at + literal.size();
    }
    if (from < text.size())
        ranges.append({int(from), int(text.size() - from)});
    return ranges;
}

QPair<int, int> ANumericSpinBox::sectionRange(int section) const
{
    const QList<QPair<int, int>> ranges = sectionRanges(normalizedText());
    if (section < 0 || section >= ranges.size())
        return {0, 0};
    return ranges.at(section);
}

void ANumericSpinBox::selectSection(int section)
{
    if (m_updating > 0 || !isEnabled() || (!hasFocus() && m_selectOnlyWhenFocused))
        return;
    const QPair<int, int> range = sectionRange(section);
    if (range.second > 0)
        m_lineEdit->setSelection(range.first, range.second);
}

int ANumericSpinBox::preferredSection() const
{
    if (m_preferredFocusSection >= 0 && m_preferredFocusSection < sectionCount())
        return m_preferredFocusSection;
    for (int i = sectionCount() - 1; i >= 0; --i) {
        if (m_sectionKinds.at(i) == kIntegerSection)
            return i;
    }
    return sectionCount() - 1;
}

int ANumericSpinBox::cursorSection() const
{
    return sectionAt(m_lineEdit->cursorPosition(), true);
}

int ANumericSpinBox::sectionAtPoint(const QPoint& linePosition) const
{
    return sectionAt(m_lineEdit->cursorPositionAt(linePosition), false);
}

// ---- interpretation and stepping

void ANumericSpinBox::_SelectSection(int iSection)
{
    selectSection(iSection);
}

void ANumericSpinBox::_CommitData()
{
    m_pendingEdits = 1;
    _InterpretText();
}

void ANumericSpinBox::_InterpretText()
{
    // A late timer after a commit finds nothing pending.
    if (m_pendingEdits <= 0)
        return;
    if (--m_pendingEdits != 0)
        return;
    applyValue(clamped(valueFromText()));
}

void ANumericSpinBox::_CursorPositionChanged(int, int newPos)
{
    if (m_lineEdit->isFullTextMode() || m_dragStepping || m_sectionKinds.isEmpty())
        return;
    for (const QPair<int, int>& range : sectionRanges(normalizedText())) {
        if (newPos >= range.first && newPos <= range.first + range.second)
            return;
    }
    selectSection(preferredSection());
}

void ANumericSpinBox::_TextEdited(const QString& text)
{
    if (m_updating > 0)
        return;
    if (WithoutBlanks(text) == WithoutBlanks(m_shownText))
        return;
    ++m_pendingEdits;
    if (m_autoInterpret)
        QTimer::singleShot(1000, this, &ANumericSpinBox::_InterpretText);
}

void ANumericSpinBox::_EditingFinished()
{
    if (m_pendingEdits > 0)
        _InterpretText();
}

void ANumericSpinBox::_StepBy(int nSteps)
{
    stepBy(nSteps);
}

void ANumericSpinBox::_SelectionChanged()
{
}

void ANumericSpinBox::stepBy(int steps)
{
    _CommitData();
    stepSection(cursorSection(), steps);
}

// ---- step mode

void ANumericSpinBox::enterStepMode(bool wheel)
{
    if (!m_stepMode) {
        const TStandardCursors* cursors = StandardCursors();
        m_lineEdit->setCursor(cursors ? cursors->blank : QCursor(Qt::BlankCursor));
        m_savedPointerPosition = wheel ? QPoint(0, 0) : QCursor::pos();
        m_savedCursorPosition = m_lineEdit->cursorPosition();
        m_stepMode = true;
        m_dragStepping = true;
    }
    if (m_stepTimer != 0) {
        killTimer(m_stepTimer);
        m_stepTimer = 0;
    }
    if (wheel)
        m_stepTimer = startTimer(1000, Qt::CoarseTimer);
}

void ANumericSpinBox::endStepMode()
{
    if (m_stepTimer != 0) {
        killTimer(m_stepTimer);
        m_stepTimer = 0;
    }
    if (!m_stepMode)
        return;
    m_stepMode = false;
    if (m_savedPointerPosition != QPoint(0, 0))
        QCursor::setPos(m_savedPointerPosition);
    m_dragStepping = false;
    const int position = m_savedCursorPosition;
    m_lineEdit->setCursorPosition(position);
    selectSection(sectionAt(position, true));
    _CursorPositionChanged(position, m_lineEdit->cursorPosition());
    m_lineEdit->setCursor(Qt::IBeamCursor);
}

void ANumericSpinBox::timerEvent(QTimerEvent* event)
{
    if (m_stepTimer != 0 && event->timerId() == m_stepTimer) {
        endStepMode();
        return;
    }
    ASpinBox::timerEvent(event);
}

void ANumericSpinBox::wheelEvent(QWheelEvent* event)
{
    if (!window()->isActiveWindow()) {
        event->ignore();
        return;
    }
    const int under = sectionAtPoint(m_lineEdit->mapFrom(this, event->position().toPoint()));
    if (under != cursorSection() && under >= 0 && under < sectionCount() && sectionKind(under) != kSignSection)
        selectSection(under);
    enterStepMode(true);
    ASpinBox::wheelEvent(event);
}

bool ANumericSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_lineEdit || m_lineEdit->isFullTextMode() || !isEnabled())
        return ASpinBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        endStepMode();
        m_dragReferenceY = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        break;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) {
            endStepMode();
            break;
        }
        const int y = int(mouse->globalPosition().y());
        const int dy = m_dragReferenceY - y;
        if (std::abs(dy) > 2) {
            if (m_notify)
                emit signalStepBy(dy >= 1 ? 1 : -1);
            m_dragReferenceY = y;
            enterStepMode(false);
        }
        // The line edit would extend its selection instead.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const int section = sectionAtPoint(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (section >= 0 && section < sectionCount())
            selectSection(section);
        endStepMode();
        break;
    }
    case QEvent::Leave:
        endStepMode();
        break;
    default:
        break;
    }
    return ASpinBox::eventFilter(watched, event);
}

void ANumericSpinBox::leaveEvent(QEvent* event)
{
    endStepMode();
    ASpinBox::leaveEvent(event);
}

// ---- keys

void ANumericSpinBox::applySign(QChar sign)
{
    int signSection = -1;
    for (int i = 0; i < sectionCount(); ++i) {
        if (m_sectionKinds.at(i) == kSignSection) {
            signSection = i;
            break;
        }
    }
    if (signSection < 0)
        return;
    QString text = normalizedText();
    const QPair<int, int> range = sectionRange(signSection);
    if (text.isEmpty() || range.second == 0) {
        text = QString(sign) + u' ' + text;
    } else {
        // The sign place of the mask: a blank there reads as "+".
        const QChar current = text.at(range.first);
        if (current == sign)
            return;
        text[range.first] = sign;
    }
    {
        const TUpdating updating(m_updating);
        m_lineEdit->setText(text);
    }
    _TextEdited(m_lineEdit->text());
}

void ANumericSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (m_lineEdit->isFullTextMode()) {
        ASpinBox::keyPressEvent(event);
        return;
    }
    endStepMode();
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        applySign(event->key() == Qt::Key_Plus ? u'+' : u'-');
        event->accept();
        return;
    case Qt::Key_Comma:
        // Typed as the decimal point of the keypads that have a comma.
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier,
                                                         QStringLiteral(".")));
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Period, Qt::NoModifier,
                                                         QStringLiteral(".")));
        break;
    case Qt::Key_Period:
        ASpinBox::keyPressEvent(event);
        for (int i = 0; i < sectionCount(); ++i) {
            if (m_sectionKinds.at(i) == kFractionSection) {
                selectSection(i);
                break;
            }
        }
        return;
    case Qt::Key_D:
        if (m_hasDefault) {
            applyValue(m_defaultValue);
            event->accept();
            return;
        }
        break;
    case Qt::Key_O:
        applyValue(m_originalValue);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_pendingEdits > 0)
            _CommitData();
        break;
    case Qt::Key_Home:
        applyValue(m_max);
        event->accept();
        return;
    case Qt::Key_End:
        applyValue(m_min);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!m_sectionKinds.isEmpty()) {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            selectSection(std::clamp(cursorSection() + step, 0, sectionCount() - 1));
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    ASpinBox::keyPressEvent(event);
}

bool ANumericSpinBox::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Handled but not accepted: the line edit does not claim the key,
        // so the application's shortcut fires.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)
            || (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z))
            return true;
    }
    return ASpinBox::event(event);
}

// ---- focus and enabling

void ANumericSpinBox::focusInEvent(QFocusEvent* event)
{
    const int preferred = preferredSection();
    ASpinBox::focusInEvent(event);
    m_pendingEdits = 0;
    updateLayout();
    const double v = value();
    m_lineEdit->setInputMask(m_inputMask);
    m_lineEdit->setText(textFromValue(v));
    if (v != m_currentValue && m_notify) {
        formChange(m_currentValue, v);
        emit signalNewValue(v);
    }
    if (preferred >= 0)
        selectSection(preferred);
}

void ANumericSpinBox::focusOutEvent(QFocusEvent* event)
{
    m_lineEdit->deselect();
    ASpinBox::focusOutEvent(event);
    if (m_pendingEdits > 0)
        _CommitData();
    {
        const TUpdating updating(m_updating);
        const QSignalBlocker blocker(m_lineEdit);
        m_lineEdit->setInputMask(QString());
        const double v = value();
        QString text = textFromValue(v);
        if (!m_suffix.isEmpty())
            text += u' ' + suffixFor(v);
        m_lineEdit->setText(text);
    }
    endStepMode();
}

void ANumericSpinBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_lineEdit->deselect();
    ASpinBox::changeEvent(event);
}

// ---- copy, paste and the menu

void ANumericSpinBox::copy()
{
    QGuiApplication::clipboard()->setText(m_lineEdit->displayText().trimmed());
    TCopiedValue& copied = CopiedValue();
    copied.valid = true;
    copied.value = m_currentValue;
    copied.inputMask = m_inputMask;
    copied.className = metaObject()->className();
}

bool ANumericSpinBox::canPaste() const
{
    const TCopiedValue& copied = CopiedValue();
    return copied.valid && copied.inputMask == m_inputMask && copied.className == metaObject()->className();
}

void ANumericSpinBox::paste()
{
    if (canPaste())
        applyValue(CopiedValue().value);
}

void ANumericSpinBox::contextMenuEvent(QContextMenuEvent* event)
{
    const QList<QAction*> attached = m_lineEdit->actions();
    for (QAction* action : attached)
        m_lineEdit->removeAction(action);

    QMenu* menu = NewApplicationMenu(this);
    const auto keyText = [](const QKeySequence& keys) { return keys.toString(QKeySequence::PortableText); };
    const auto addEntry = [&](const QString& label, const QKeySequence& keys, const char* icon) {
        return menu->addAction(NamedIcon(QString::fromLatin1(icon)), label + u'\t' + keyText(keys));
    };
    if (extendContextMenu(menu))
        menu->addSeparator();
    for (const TNumericValueMemento* entry = m_history.head(); entry; entry = m_history.next(entry)) {
        QAction* action = menu->addAction(entry->text);
        action->setProperty(kHistoryValueProperty, entry->value);
    }
    if (!m_history.isEmpty())
        menu->addSeparator();
    QAction* copyAction = addEntry(tr("Copy"), QKeySequence(QKeySequence::Copy), "copy 16");
    QAction* pasteAction = addEntry(tr("Paste"), QKeySequence(QKeySequence::Paste), "paste 16");
    pasteAction->setEnabled(canPaste());
    menu->addSeparator();
    QAction* minAction = addEntry(tr("Minimum Value"), QKeySequence(Qt::Key_End), "arrow_act_up 16");
    QAction* maxAction = addEntry(tr("Maximum Value"), QKeySequence(Qt::Key_Home), "arrow_act_down 16");
    QAction* defaultAction = nullptr;
    if (m_hasDefault)
        defaultAction = addEntry(tr("Default Value"), QKeySequence(Qt::Key_D), "arrow_act_right 16");
    QAction* originalAction = addEntry(tr("Original Value"), QKeySequence(Qt::Key_O), "arrow_act_left 16");

    const QPoint position = event->reason() == QContextMenuEvent::Keyboard
                                ? mapToGlobal(QPoint(event->pos().x() + width() / 2, height() / 2))
                                : event->globalPos();
    QAction* chosen = ExecApplicationMenu(menu, position);
    if (chosen && !handleContextMenuAction(chosen)) {
        if (chosen == copyAction)
            copy();
        else if (chosen == pasteAction)
            paste();
        else if (chosen == maxAction)
            applyValue(m_max);
        else if (chosen == minAction)
            applyValue(m_min);
        else if (chosen == defaultAction)
            applyValue(m_defaultValue);
        else if (chosen == originalAction)
            applyValue(m_originalValue);
        else if (const QVariant stored = chosen->property(kHistoryValueProperty); stored.isValid())
            applyValue(stored.toDouble());
    }
    delete menu;
    event->accept();
}

// ---- history and state

void ANumericSpinBox::recordHistory() const
{
    auto* entry = new TNumericValueMemento(value(), m_lineEdit->text().trimmed());
    while (TNumericValueMemento* equal = m_history.findEqual(*entry))
        m_history.removeAndDelete(equal);
    m_history.prepend(entry);
    while (m_history.count() > kMaxHistory)
        m_history.removeAndDelete(m_history.tail());
}

void ANumericSpinBox::obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    recordHistory();
    m_history.list.writeToArchive(writer, key);
}

bool ANumericSpinBox::obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    TFlexList<TNumericValueMemento> read(1, &MakeMemento);
    if (read.list.readFromArchive(reader, key)) {
        // A damaged or foreign file may hold more than the history keeps.
        while (read.count() > kMaxHistory)
            read.removeAndDelete(read.tail());
        m_history.swap(read);
    }
    return false;
}

QString ANumericSpinBox::sizeHintText() const
{
    const qsizetype length = std::max(textFromValue(m_min).size(), textFromValue(m_max).size());
    QString text(length, u'0');
    if (!m_suffix.isEmpty())
        text += u' ' + suffixFor(m_currentValue);
    return text;
}

// ---- TNumericSpinBox

TNumericSpinBox::TNumericSpinBox(QWidget* parent)
    : ANumericSpinBox(parent)
{
    updateLayout();
    setValue(0.0);
}

TNumericSpinBox::~TNumericSpinBox() = default;

void TNumericSpinBox::setNumDecimals(int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (decimals == m_numDecimals)
        return;
    m_numDecimals = decimals;
    updateLayout();
}

void TNumericSpinBox::setSuffix(const QString& suffix)
{
    QString text = suffix;
    if (text == QStringLiteral("LUFS"))
        text = QStringLiteral(u"\u029F\u1D1C\u0493\u0073");
    else if (text == QStringLiteral("LU"))
        text = QStringLiteral(u"\u029F\u1D1C");
    setSuffixTexts(text, suffixSingular());
    updateLayout();
    invalidateSizeHints();
    updateGeometry();
}

void TNumericSpinBox::setSuffixSingular(const QString& suffix)
{
    setSuffixTexts(this->suffix(), suffix);
    updateLayout();
    invalidateSizeHints();
    updateGeometry();
}

void TNumericSpinBox::updateLayout()
{
    clearSections();
    if (showPlusMinus())
        addLiteral(QString(kPlusMinus) + u' ');
    if (showPlusSign() || minimum() < 0.0 || maximum() < 0.0) {
        addSection(QStringLiteral("#"), kSignSection);
        addLiteral(QStringLiteral(" "));
    }
    const int digits = std::max(IntegerDigitCount(minimum()), IntegerDigitCount(maximum()));
    addSection(QString(digits - 1, u'0') + u'9', kIntegerSection);
    if (m_numDecimals > 0) {
        addLiteral(QStringLiteral("."));
        addSection(QString(m_numDecimals, u'9'), kFractionSection);
    }
    if (!suffix().isEmpty())
        addLiteral(u' ' + suffixFor(currentValue()));
    finishSections();
}

QString TNumericSpinBox::textFromValue(double x) const
{
    uint32_t flags = uint32_t(m_numDecimals) | kNumKeepZeros;
    if (showPlusSign())
        flags |= kNumPlusSign;
    QString text = DoubleToString(x, flags);
    if (!text.isEmpty()) {
        const qsizetype point = text.indexOf(u'.');
        const int before = int(point < 0 ? text.size() : point);
        const int blanks = MaskPositionsBeforePoint(fullTextLineEdit()->inputMask()) - before;
        if (blanks > 0) {
            qsizetype first = 0;
            while (first < text.size() && (text.at(first) == u'+' || text.at(first) == u'-'))
                ++first;
            text.insert(first, QString(blanks, u' '));
        }
    }
    if (showPlusMinus())
        text.prepend(QString(kPlusMinus) + u' ');
    return text;
}

double TNumericSpinBox::valueFromText() const
{
    const QStringList texts = sectionTexts();
    const QList<double> values = sectionValues();
    double sign = 1.0;
    double sum = 0.0;
    for (int i = 0; i < texts.size() && i < sectionCount(); ++i) {
        switch (sectionKind(i)) {
        case kSignSection:
            if (values.at(i) == -1.0)
                sign = -1.0;
            break;
        case kIntegerSection:
            sum += values.at(i);
            break;
        case kFractionSection: {
            QString digits = texts.at(i);
            qsizetype end = digits.size();
            while (end > 0 && (digits.at(end - 1) == u'0' || digits.at(end - 1) == u' '))
                --end;
            digits.truncate(end);
            qsizetype start = 0;
            while (start < digits.size() && digits.at(start) == u' ')
                ++start;
            digits = digits.mid(start);
            if (digits.size() < m_numDecimals)
                digits += QString(m_numDecimals - digits.size(), u'0');
            bool ok = false;
            const qint64 fraction = digits.toLongLong(&ok);
            // Divided rather than multiplied by 10^-d: the quotient is the
            // double nearest to the decimal fraction.
            if (ok)
                sum += double(fraction) / std::pow(10.0, digits.size());
            break;
        }
        default:
            break;
        }
    }
    return sign * sum;
}

void TNumericSpinBox::stepSection(int section, int steps)
{
    if (section < 0 || section >= sectionCount())
        return;
    double step = 0.0;
    if (sectionKind(section) == kIntegerSection)
        step = double(steps);
    else if (sectionKind(section) == kFractionSection)
        step = double(steps) / std::pow(10.0, m_numDecimals);
    applyValue(value() + step);
}
