#include "mail.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace service {

namespace {

std::string safeNamePart(const std::string &text)
{
    std::string out;
    for (char c : text.substr(0, 64)) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '@' || c == '.' || c == '_' || c == '+' || c == '-';
        out += keep ? c : '_';
    }
    return out;
}

// Writes the whole file under a hidden name, then renames it into place.
void writeFile(const std::filesystem::path &path, const char *data, size_t size)
{
    const std::filesystem::path tmp = path.parent_path() / ("." + path.filename().string() + ".part");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + tmp.string());
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            throw std::runtime_error("cannot write " + tmp.string());
        }
        done += size_t(n);
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot write " + path.string());
    }
}

// A header holds one line: a name or a subject from a client must not add lines of its own.
std::string headerText(std::string text)
{
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return text;
}

QString qs(const Json &v)
{
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

} // namespace

Outbox::Outbox(std::filesystem::path dir) : m_dir(std::move(dir))
{
    std::filesystem::create_directories(m_dir);
}

std::filesystem::path Outbox::send(const Mail &mail)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%03d-%04u-", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(millis),
                  m_counter.fetch_add(1) % 10000);
    const std::string stem = stamp + safeNamePart(mail.to);

    std::string text = "To: " + headerText(mail.to) + "\nSubject: " + headerText(mail.subject) + "\n";
    if (!mail.pdf.isEmpty()) {
        const std::string pdfName = stem + ".pdf";
        writeFile(m_dir / pdfName, mail.pdf.constData(), size_t(mail.pdf.size()));
        text += "Attachment: " + pdfName + "\n";
    }
    text += "\n" + mail.body + "\n";
    const std::filesystem::path path = m_dir / (stem + ".txt");
    writeFile(path, text.data(), text.size());
    return path;
}

QByteArray renderMenuPdf(const Json &menu)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72); // one unit is one point
    writer.setTitle(qs(menu.value("nombre", Json())));
    writer.setCreator(QStringLiteral("bar-service"));

    QPainter p(&writer);
    const QRect page(0, 0, writer.width(), writer.height());
    const int margin = 48;
    const QRect area = page.adjusted(margin, margin, -margin, -margin);
    qreal y = area.top();

    // One block of text at the current height, wrapped to the width (inside a word too, when one
    // word is wider than the page), line by line: a line that does not fit starts a new page.
    auto line = [&](const QString &text, int size, bool bold, int indent,
                    Qt::Alignment align = Qt::AlignLeft) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(size);
        font.setBold(bold);
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextLayout layout(text, font, &writer);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine())
            l.setLineWidth(area.width() - indent);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine l = layout.lineAt(i);
            if (y + l.height() > area.bottom() && y > area.top()) {
                writer.newPage();
                y = area.top();
            }
            l.setPosition(QPointF(0, 0));
            l.draw(&p, QPointF(area.left() + indent, y));
            y += l.height();
        }
        y += size / 3;
    };

    line(qs(menu.value("nombre", Json())), 24, true, 0, Qt::AlignHCenter);
    if (menu.contains("precio"))
        line(QStringLiteral("Precio: %1").arg(qs(menu["precio"])), 14, false, 0, Qt::AlignHCenter);
    const QString fecha = qs(menu.value("fecha", Json()));
    if (!fecha.isEmpty())
        line(QStringLiteral("Fecha: %1").arg(fecha), 12, false, 0, Qt::AlignHCenter);
    y += 12;
    for (const Json &tipo : menu.value("tiposPlato", Json::array())) {
        y += 6;
        line(qs(tipo.value("nombre", Json())), 16, true, 0);
        for (const Json &plato : tipo.value("platos", Json::array())) {
            const QString precio = qs(plato.value("precio", Json()));
            line(qs(plato.value("nombre", Json())) +
                     (precio.isEmpty() ? QString() : QStringLiteral("  —  ") + precio),
                 12, false, 16);
        }
    }
    p.end();
    return bytes;
}

} // namespace service
