/*
 * Carries a theme to the palette and the segmented controls: a new theme or scene queues
 * updateNow, which compares what it last applied with what it has now and, on a difference, sets
 * the palette, the shared default and then the controls in its window. The theme name serves here
 * as a change key; the colours come from ZaveStyle when the queued call runs, so ZaveStyle must
 * have switched by then. The shared default and the run counter are process-wide and unlocked, so
 * they belong to the GUI thread.
 */
#include "Veltrane/Style/ZaveNativeAppearanceBinder.h"

#include "Veltrane/Style/ZaveStyle.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQuickWindow>

namespace {
// Filled from the theme current at the first call, so a control completed before a binder has run
// still gets colours. The reference lets configure(nullptr) overwrite it.
ZaveNativeAppearanceBinder::SegmentedDress& sharedSegmentedDress() {
    static ZaveNativeAppearanceBinder::SegmentedDress dress = ZaveNativeAppearanceBinder::dress();
    return dress;
}

int& binderApplications() {
    static int count = 0;
    return count;
}

// The application palette in the theme's colours, so menus, fields, scroll bars and every
// other Qt Quick control match the console.
QPalette themedPalette() {
    using C = ZaveStyle::Colour;
    auto c = [](C colour) { return ZaveStyle::colour(colour); };
    QPalette p;
    const QColor rule = c(C::rule);
    QColor mid = c(C::controlFace);
    // Lays the rule colour over the control face by its alpha, giving an opaque colour: a face
    // channel of 0.2 under a rule channel of 1.0 at alpha 0.1 becomes 0.2 * 0.9 + 1.0 * 0.1 =
    // 0.28.
    mid = QColor::fromRgbF(mid.redF() * (1 - rule.alphaF()) + rule.redF() * rule.alphaF(),
                           mid.greenF() * (1 - rule.alphaF()) + rule.greenF() * rule.alphaF(),
                           mid.blueF() * (1 - rule.alphaF()) + rule.blueF() * rule.alphaF());
    p.setColor(QPalette::Window, c(C::panelFace));
    p.setColor(QPalette::WindowText, c(C::ink));
    p.setColor(QPalette::Base, c(C::inputFace));
    p.setColor(QPalette::AlternateBase, c(C::controlFace));
    p.setColor(QPalette::Text, ZaveStyle::theme() == ZaveConsoleTheme::creamConsole ? c(C::darkInk) : c(C::ink));
    p.setColor(QPalette::Button, c(C::controlFace));
    p.setColor(QPalette::ButtonText, c(C::ink));
    p.setColor(QPalette::BrightText, c(C::onDark));
    p.setColor(QPalette::Highlight, c(C::actionTint));
    p.setColor(QPalette::HighlightedText,
               ZaveStyle::theme() == ZaveConsoleTheme::creamConsole ? c(C::onDark) : c(C::darkInk));
    p.setColor(QPalette::Light, c(C::raisedFace));
    p.setColor(QPalette::Midlight, c(C::raisedFace));
    p.setColor(QPalette::Mid, mid);
    p.setColor(QPalette::Dark, c(C::pageFace));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::PlaceholderText, c(C::mutedText));
    p.setColor(QPalette::ToolTipBase, c(C::panelFace));
    p.setColor(QPalette::ToolTipText, c(C::ink));
    p.setColor(QPalette::Link, c(C::tealText));
    return p;
}
} // namespace

ZaveSegmentedControlBase::ZaveSegmentedControlBase(QQuickItem* parent) : QQuickItem(parent) {}

// Colours set in QML before completion are replaced here by the shared default.
void ZaveSegmentedControlBase::componentComplete() {
    QQuickItem::componentComplete();
    const auto d = ZaveNativeAppearanceBinder::defaultDress();
    setDress(d.background, d.selectedTint, d.title, d.selectedTitle);
}

void ZaveSegmentedControlBase::setDress(const QColor& background, const QColor& selectedTint, const QColor& title,
                                        const QColor& selectedTitle) {
    m_background = background;
    m_selectedTint = selectedTint;
    m_title = title;
    m_selectedTitle = selectedTitle;
    // Sent once after all four assignments, so a listener does not read a half-changed dress.
    emit dressChanged();
}

ZaveNativeAppearanceBinder::ZaveNativeAppearanceBinder(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
    setEnabled(false);
    setAcceptedMouseButtons(Qt::NoButton);
    setSize(QSizeF(0, 0));
}

void ZaveNativeAppearanceBinder::setTheme(const QString& theme) {
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit themeChanged();
    scheduleUpdate();
}

void ZaveNativeAppearanceBinder::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // Leaving a scene also lands here, with no window; updateNow then returns and keeps what it
    // last applied.
    if (change == ItemSceneChange)
        scheduleUpdate();
}

// Calls are not merged: a theme and a window set in one turn queue two updates, and the second
// finds nothing left to do.
void ZaveNativeAppearanceBinder::scheduleUpdate() {
    // After the view update that asked for it has finished.
    QMetaObject::invokeMethod(this, &ZaveNativeAppearanceBinder::updateNow, Qt::QueuedConnection);
}

void ZaveNativeAppearanceBinder::updateNow() {
    QQuickWindow* w = window();
    if (!w)
        return;
    // The optional tells "nothing applied yet" from an empty theme name, so a binder with no theme
    // set still dresses its first window.
    if (m_appliedTheme == m_theme && m_appliedWindow == w)
        return;
    m_appliedTheme = m_theme;
    m_appliedWindow = w;
    ++binderApplications();
    QGuiApplication::setPalette(themedPalette());
    configure(nullptr);
    apply(w->contentItem());
}

ZaveNativeAppearanceBinder::SegmentedDress ZaveNativeAppearanceBinder::dress() {
    using C = ZaveStyle::Colour;
    SegmentedDress d;
    d.background = ZaveStyle::colour(C::controlFace);
    d.selectedTint = ZaveStyle::colour(C::gold);
    d.title = ZaveStyle::isConsole() && !ZaveStyle::darkKeys() ? ZaveStyle::colour(C::darkInk)
                                                                : ZaveStyle::colour(C::ink);
    d.selectedTitle = ZaveStyle::colour(C::darkInk);
    // On consoles the key face behind the control shows through.
    if (ZaveStyle::isConsole())
        d.background = Qt::transparent;
    return d;
}

ZaveNativeAppearanceBinder::SegmentedDress ZaveNativeAppearanceBinder::defaultDress() {
    return sharedSegmentedDress();
}

void ZaveNativeAppearanceBinder::configure(ZaveSegmentedControlBase* control) {
    const SegmentedDress d = dress();
    if (!control) {
        sharedSegmentedDress() = d;
        return;
    }
    control->setDress(d.background, d.selectedTint, d.title, d.selectedTitle);
}

void ZaveNativeAppearanceBinder::apply(QQuickItem* item) {
    if (!item)
        return;
    if (auto* control = qobject_cast<ZaveSegmentedControlBase*>(item))
        configure(control);
    // The walk does not stop at a segmented control, so controls nested inside one are dressed
    // too.
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        apply(child);
}

int ZaveNativeAppearanceBinder::applications() { return binderApplications(); }
