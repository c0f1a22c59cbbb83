#include "PictureBox.h"

#include "Failure.h"

#include <QAccessibleWidget>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

#include <cerrno>
#include <cstring>

// The built-in pictures come as an object file with every program that links
// the widgets; referencing the resource initialiser keeps the linker from
// dropping them all the same.
static void initAssets()
{
    Q_INIT_RESOURCE(assets);
}

// A picture box is a picture to screen readers, named by its accessible name.
static QAccessibleInterface *pictureAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("PictureBox") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    return nullptr;
}

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
    static const bool assetsReady = (initAssets(), QAccessible::installFactory(pictureAccessible), true);
    Q_UNUSED(assetsReady);
}

void PictureBox::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void PictureBox::setProportional(bool on)
{
    m_proportional = on;
    update();
}

void PictureBox::setTransparent(bool on)
{
    m_transparent = on;
    rebuildDrawn();
}

void PictureBox::setResource(const QString &path)
{
    m_resource = path;
    // Built-in pictures never change, and the Dashboard alone shows the same
    // LED nineteen times: each is decoded once and shared.
    if (!path.startsWith(QLatin1String(":/"))) {
        setPicture(QImage(path));
        return;
    }
    static QHash<QString, QImage> decoded;
    auto found = decoded.constFind(path);
    if (found == decoded.constEnd())
        found = decoded.insert(path, QImage(path));
    setPicture(*found);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    rebuildDrawn();
}

QImage PictureBox::readBitmap(const QString &fileName)
{
    const QString fullPath = QFileInfo(fileName).absoluteFilePath();
    QFile file(fileName);
    if (QFileInfo(fileName).isDir())
        quenlar::fail(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, QString::fromLocal8Bit(std::strerror(EISDIR))));
    if (!file.open(QIODevice::ReadOnly))
        quenlar::fail(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, file.errorString()));
    QImageReader reader(&file, "bmp");
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        quenlar::fail(QStringLiteral("Bitmap image is not valid"));
    return image;
}

void PictureBox::loadFromFile(const QString &fileName)
{
    setPicture(readBitmap(fileName));
}

void PictureBox::rebuildDrawn()
{
    if (m_picture.isNull() || !m_transparent) {
        m_drawn = m_picture;
    } else {
        m_drawn = m_picture.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = m_picture.pixel(0, m_picture.height() - 1) & 0xFFFFFF;
        for (int y = 0; y < m_drawn.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_drawn.scanLine(y));
            for (int x = 0; x < m_drawn.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_drawn.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch && m_proportional) {
        const QSize fitted = m_drawn.size().scaled(size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(0, 0), fitted), m_drawn);
    } else if (m_stretch) {
        painter.drawImage(rect(), m_drawn);
    } else {
        painter.drawImage(QPoint(0, 0), m_drawn); // own size, cut by the box
    }
}
