#include "app/artwork.h"

#include <QPainter>
#include <QSvgRenderer>

// The artwork is compiled into a static library, whose resources must be
// registered by hand before the first use.
static void RegisterArtwork() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(artwork);
    return true;
  }();
  (void)registered;
}

namespace zq37 {

QPixmap RenderArtwork(const QString& resourcePath, QSize size) {
  RegisterArtwork();
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resourcePath);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace zq37
