// The window's pictures, drawn from the vector artwork compiled into the program.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace zq37 {

// The picture at resourcePath (":/artwork/logo.svg"), stretched to size.
QPixmap RenderArtwork(const QString& resourcePath, QSize size);

}  // namespace zq37
