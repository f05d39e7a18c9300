#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

/// Two thirds of what task bars leave free of the primary screen: the size that the large windows open in.
inline QSize two_thirds_of_screen()
{
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    return {available.width() * 2 / 3, available.height() * 2 / 3};
}

/// Gives the window's font to every widget in it that has none of its own. Under a style sheet, a widget
/// loses an inherited font whenever it is given a new parent or a new sheet.
inline void pass_font_down(QWidget& window)
{
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->testAttribute(Qt::WA_SetFont)) {
            child->setFont(window.font());
            pass_font_down(*child);
        }
    }
}
