#pragma once

#include <QGuiApplication>
#include <QScreen>

/// Two thirds of what task bars leave free of the primary screen: the size that the large windows open in.
inline QSize two_thirds_of_screen()
{
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    return {available.width() * 2 / 3, available.height() * 2 / 3};
}
