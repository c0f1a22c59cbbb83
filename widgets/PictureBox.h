#pragma once
// A picture box: holds one picture and draws it stretched, proportionally
// stretched, or at its own size cut to the box, with the colour of the
// picture's bottom-left pixel optionally transparent.

#include <QImage>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
    Q_PROPERTY(bool proportional READ proportional WRITE setProportional)
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(QString resource READ resource WRITE setResource)
public:
    explicit PictureBox(QWidget *parent = nullptr);

    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool proportional() const { return m_proportional; }
    void setProportional(bool on);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on);
    // A picture built into the program (":/assets/...").
    QString resource() const { return m_resource; }
    void setResource(const QString &path);

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);

    // Loads a bitmap file, by a bare name from the working directory or by a
    // path. Throws quenlar::Failure with "Cannot open file "%s". %s" or
    // "Bitmap image is not valid"; the box then keeps its picture.
    void loadFromFile(const QString &fileName);

    // Reads a bitmap file the same way without touching any box.
    static QImage readBitmap(const QString &fileName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildDrawn();

    QImage m_picture;
    QImage m_drawn; // with the transparent colour taken out
    QString m_resource;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_transparent = false;
};
