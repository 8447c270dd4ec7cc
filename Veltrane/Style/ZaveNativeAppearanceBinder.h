#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the app's segmented controls draw with. The binder sets one shared default (the
// colours a control takes when it is created) and re-dresses controls already on screen.
class ZaveSegmentedControlBase : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor backgroundColor MEMBER m_background NOTIFY dressChanged)
    Q_PROPERTY(QColor selectedTint MEMBER m_selectedTint NOTIFY dressChanged)
    Q_PROPERTY(QColor titleColor MEMBER m_title NOTIFY dressChanged)
    Q_PROPERTY(QColor selectedTitleColor MEMBER m_selectedTitle NOTIFY dressChanged)

public:
    explicit ZaveSegmentedControlBase(QQuickItem* parent = nullptr);

    void setDress(const QColor& background, const QColor& selectedTint, const QColor& title,
                  const QColor& selectedTitle);

signals:
    void dressChanged();

protected:
    void componentComplete() override;

private:
    QColor m_background, m_selectedTint, m_title, m_selectedTitle;
};

// An invisible item at the root of every window: it dresses the platform controls in the
// theme it is given. A theme change (or a move to another window) re-dresses, after the
// current update has finished, the application palette that every Qt Quick control reads,
// the default of segmented controls made later and every segmented control in its window.
class ZaveNativeAppearanceBinder : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)

public:
    struct SegmentedDress {
        QColor background, selectedTint, title, selectedTitle;
    };

    explicit ZaveNativeAppearanceBinder(QQuickItem* parent = nullptr);

    QString theme() const { return m_theme; }
    void setTheme(const QString& theme);

    // Sets the current theme's colours on a control, or on the shared default when null.
    static void configure(ZaveSegmentedControlBase* control);
    // Configures every segmented control in the tree under `item`, parents before children.
    static void apply(QQuickItem* item);
    // The dress of the current theme, and the one new controls take.
    static SegmentedDress dress();
    static SegmentedDress defaultDress();
    // How many times a binder has dressed a window (for tests of the "nothing changed" path).
    static int applications();

signals:
    void themeChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void scheduleUpdate();
    void updateNow();

    QString m_theme;
    std::optional<QString> m_appliedTheme;
    QPointer<QQuickWindow> m_appliedWindow;
};
