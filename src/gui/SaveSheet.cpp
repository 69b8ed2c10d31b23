/*
 * Builds and runs the name-entry sheet that lies over its parent widget. present() clears the
 * field, fits and shows the sheet and puts an event filter on the application; close() takes that
 * filter off and hides the sheet again. Edits of the field and changes of the model's custom
 * voices go through refresh(), which sets the hint and SAVE from the model's verdict on the name.
 * While the sheet is visible, eventFilter() holds back input to the rest of the parent, and
 * focusNextPrevChild() keeps Tab within the panel.
 */
#include "SaveSheet.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "CRTButton.h"
#include "ElidedLabel.h"
#include "RoundedPanel.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

// How far the backdrop dims the window behind the sheet.
constexpr double backdropOpacity = 0.6;

}  // namespace

SaveSheet::SaveSheet(VoiceModel* model, QWidget* window) : QWidget(window), m_model(model) {
    setObjectName("saveSheet");
    setAccessibleName(tr("Save this voice"));
    hide();
    window->installEventFilter(this);  // follows its size

    auto* panel = new RoundedPanel(10, Theme::bgColor(), Theme::phosphorDim(), this);
    m_panel = panel;
    auto* title = new QLabel("SAVE THIS VOICE");
    title->setFont(Theme::font(13, true, 3));
    Theme::setTextColor(title, Theme::phosphor());

    auto* fieldPanel = new RoundedPanel(6, Theme::panelColor(), Theme::phosphorDim());
    m_field = new QLineEdit;
    m_field->setObjectName("name");
    m_field->setAccessibleName(tr("Voice name"));
    m_field->setPlaceholderText("VOICE NAME");
    m_field->setFrame(false);
    m_field->setFont(Theme::font(14));
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    Theme::makeSeeThroughInput(m_field);
    auto* fieldLayout = new QVBoxLayout(fieldPanel);
    fieldLayout->setContentsMargins(10, 10, 10, 10);
    fieldLayout->addWidget(m_field);
    fieldPanel->setFocusOutline(m_field, Theme::phosphor());

    // A long name is cut off at the end rather than widening the sheet.
    m_hint = new ElidedLabel(1);
    m_hint->setObjectName("hint");
    m_hint->setFont(Theme::font(10));
    Theme::setTextColor(m_hint, Theme::phosphorDim());

    auto* cancel = new CRTButton("CANCEL", CRTButtonStyle{false});
    cancel->setObjectName("cancel");
    cancel->setAccessibleName(tr("Cancel"));
    m_save = new CRTButton("SAVE", CRTButtonStyle{true});
    m_save->setObjectName("save");
    m_save->setAccessibleName(tr("Save"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    buttons->addStretch(1);

    // The layout makes the panel the parent of the title, hint and buttons, created above without
    // one; the focus walk relies on that.
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(fieldPanel);
    column->addWidget(m_hint);
    column->addLayout(buttons);
    // Measured once the column is filled and fixed from then on, so a new hint text can't resize
    // the panel.
    m_panel->setFixedSize(panelWidth, m_panel->sizeHint().height());

    connect(cancel, &QPushButton::clicked, this, &SaveSheet::cancel);
    connect(m_save, &QPushButton::clicked, this, &SaveSheet::commitSave);
    connect(m_field, &QLineEdit::returnPressed, this, &SaveSheet::commitSave);
    connect(m_field, &QLineEdit::textChanged, this, &SaveSheet::refresh);
    // The same text can turn from SAVES AS to REPLACES, or back, when the voices change while the
    // sheet is open.
    connect(m_model, &VoiceModel::customPresetsChanged, this, &SaveSheet::refresh);
    refresh();
}

QString SaveSheet::saveHint(const VoiceModel& model, const QString& typed) {
    const VoiceModel::TypedName checked = model.checkName(typed);
    if (!checked.name) return checked.refusal;
    const auto& name = checked.name;
    if (model.customPresets().count(name->toStdString())) return "REPLACES YOUR VOICE " + *name;
    return "SAVES AS " + *name;
}

QString SaveSheet::newPresetName() const { return m_field->text(); }

void SaveSheet::present() {
    m_field->clear();
    // Read before the sheet takes the focus, so that close() can give it back.
    m_focusBefore = QApplication::focusWidget();
    // Resizes are ignored while the sheet is hidden, so its geometry may be out of date until now.
    fitToWindow();
    show();
    raise();
    // Shortcuts of the window beneath reach their buttons directly; the
    // application's filter stops them while the sheet is open.
    qApp->installEventFilter(this);
    // The sheet is announced as a dialog before its field takes the focus.
    if (QAccessible::isActive()) {
        QAccessibleEvent opened(this, QAccessible::DialogStart);
        QAccessible::updateAccessibility(&opened);
    }
    m_field->setFocus(Qt::OtherFocusReason);
}

void SaveSheet::commitSave() {
    // Return in the field gets here even with SAVE disabled; a refused name leaves the sheet open
    // with its hint.
    if (!m_model->savableName(newPresetName())) return;
    if (const auto name = m_model->saveCustomPreset(newPresetName())) emit saved(*name);
    close();
}

void SaveSheet::cancel() { close(); }

void SaveSheet::close() {
    qApp->removeEventFilter(this);
    if (QAccessible::isActive()) {
        QAccessibleEvent closed(this, QAccessible::DialogEnd);
        QAccessible::updateAccessibility(&closed);
    }
    // Comes before the focus is given back, as hiding the widget that holds it makes Qt move it
    // elsewhere.
    hide();
    if (QPointer<QWidget> before = m_focusBefore; before && before->isVisible()) before->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

void SaveSheet::refresh() {
    m_hint->setText(saveHint(*m_model, newPresetName()));
    const bool savable = m_model->savableName(newPresetName()).has_value();
    m_save->setEnabled(savable);
    m_save->setOpacity(savable ? 1.0 : CRTButtonStyle::disabledOpacity);
}

// The sheet covers the whole window; its panel hangs from the top edge,
// centred.
void SaveSheet::fitToWindow() {
    setGeometry(parentWidget()->rect());
    // In a parent 800 wide the panel starts at (800 - 340) / 2 = 230; one 300 wide gives -20,
    // cutting both sides alike.
    m_panel->move((width() - m_panel->width()) / 2, 0);
}

void SaveSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::withOpacity(Theme::bgColor(), backdropOpacity));
}

void SaveSheet::keyPressEvent(QKeyEvent* event) {
    // Keys that a child leaves unaccepted travel up to the sheet, so Escape need not be pressed on
    // the sheet itself.
    if (event->key() == Qt::Key_Escape) return cancel();
    QWidget::keyPressEvent(event);
}

// Clicks on the backdrop go nowhere.
void SaveSheet::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Tab and Shift+Tab go round the sheet's own controls.
bool SaveSheet::focusNextPrevChild(bool next) {
    QList<QWidget*> chain;
    // The focus chain is a ring through the whole window: the walk starts after the panel, ends on
    // coming back to it and keeps only usable controls inside it.
    for (QWidget* w = m_panel->nextInFocusChain(); w != m_panel; w = w->nextInFocusChain()) {
        if (m_panel->isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
        if (!w->nextInFocusChain() || chain.size() > 100) break;
    }
    if (chain.isEmpty()) return false;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    // Wraps both ways: among three controls, forward from 2 gives 3 % 3 = 0 and back from 0 gives
    // 2 % 3 = 2. Focus outside the chain goes to the first.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool SaveSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        if (isVisible()) fitToWindow();
        return false;
    }
    // Nor do the window's actions.
    if (isVisible() && event->type() == QEvent::Shortcut && qobject_cast<QAction*>(watched)) return true;
    // While open, nothing else in the window takes keys, shortcuts or focus.
    auto* widget = qobject_cast<QWidget*>(watched);
    // The sheet, its children, the parent itself and widgets outside the parent get their events
    // as usual.
    if (!isVisible() || !widget || widget == this || isAncestorOf(widget) || !parentWidget()->isAncestorOf(widget))
        return false;
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::FocusIn:
        // The focus has already moved when this event comes, so it is sent back rather than
        // blocked. The field's own FocusIn passes the test above, so this does not loop.
        m_field->setFocus(Qt::OtherFocusReason);
        return false;
    default:
        return false;
    }
}
