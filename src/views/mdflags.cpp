#include "mdflags.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QPixmap>

#include <mutex>

// Outside any namespace, as the resource initialiser's name requires.
static void initFlagResources()
{
    Q_INIT_RESOURCE(views_flags);
}

namespace {

struct Flag {
    QByteArray png1x;
    QByteArray png2x;
};

// "MDFL", version 1, then per flag: two ASCII letters, a count of images, and per image its scale
// and PNG length (LEB128 varints) and the PNG bytes. See tools/flagdata.
class FlagReader
{
public:
    explicit FlagReader(const QByteArray &data)
        : m_data(data)
    {
    }

    bool ok() const { return m_ok; }
    int position() const { return m_position; }

    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_position >= m_data.size()) {
                m_ok = false;
                return 0;
            }
            const quint8 b = quint8(m_data.at(m_position++));
            value |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
        m_ok = false;
        return 0;
    }

    QByteArray bytes(quint64 count)
    {
        if (!m_ok || count > quint64(m_data.size() - m_position)) {
            m_ok = false;
            return QByteArray();
        }
        const QByteArray out = m_data.mid(m_position, qsizetype(count));
        m_position += int(count);
        return out;
    }

private:
    const QByteArray &m_data;
    int m_position = 0;
    bool m_ok = true;
};

const QHash<QString, Flag> &flags()
{
    static QHash<QString, Flag> table;
    static std::once_flag once;
    std::call_once(once, [] {
        initFlagResources();
        QFile file(QStringLiteral(":/mardel/views/flags.bin"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray data = file.readAll();
        if (!data.startsWith("MDFL") || data.size() < 5 || data.at(4) != 1)
            return;
        FlagReader reader(data);
        reader.bytes(5);
        const quint64 count = reader.varint();
        QHash<QString, Flag> read;
        for (quint64 i = 0; i < count && reader.ok(); ++i) {
            const QString code = QString::fromLatin1(reader.bytes(2)).toLower();
            const quint64 images = reader.varint();
            Flag flag;
            for (quint64 k = 0; k < images && reader.ok(); ++k) {
                const quint64 scale = reader.varint();
                const QByteArray png = reader.bytes(reader.varint());
                (scale == 2 ? flag.png2x : flag.png1x) = png;
            }
            if (reader.ok())
                read.insert(code, flag);
        }
        // A damaged file shows no flags rather than some of them wrongly.
        if (reader.ok())
            table = std::move(read);
    });
    return table;
}

} // namespace

QImage MDFlags::image(const QString &code, int scale)
{
    const auto found = flags().constFind(code.toLower());
    if (found == flags().constEnd())
        return QImage();
    QImage image = QImage::fromData(scale >= 2 ? found->png2x : found->png1x, "PNG");
    image.setDevicePixelRatio(scale >= 2 ? 2 : 1);
    return image;
}

QIcon MDFlags::icon(const QString &code)
{
    // Tables ask for every visible row on every paint: decode each flag once. Icons live on the
    // GUI thread only.
    static QHash<QString, QIcon> icons;
    const QString key = code.toLower();
    const auto cached = icons.constFind(key);
    if (cached != icons.constEnd())
        return *cached;
    QIcon icon;
    const QImage small = image(key, 1);
    if (!small.isNull()) {
        icon.addPixmap(QPixmap::fromImage(small));
        icon.addPixmap(QPixmap::fromImage(image(key, 2)));
    }
    icons.insert(key, icon);
    return icon;
}

QString MDFlags::imageName(const QString &code)
{
    return code.toLower() + QStringLiteral(".gif");
}

int MDFlags::count()
{
    return int(flags().size());
}
