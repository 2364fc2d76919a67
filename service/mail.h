#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <atomic>
#include <filesystem>
#include <string>

namespace service {

using Json = nlohmann::ordered_json;

struct Mail
{
    std::string to;
    std::string subject;
    std::string body;
    QByteArray pdf; // attached when not empty
};

// Mail the real service would send, written as files instead: <stem>.txt with the headers and
// the text, and <stem>.pdf beside it for an attachment. Each file appears whole (written aside,
// then renamed). The stem is a time stamp, a counter and the recipient with every character
// outside [A-Za-z0-9@._+-] replaced, so no address can name a path outside the folder.
class Outbox
{
public:
    explicit Outbox(std::filesystem::path dir);
    const std::filesystem::path &dir() const { return m_dir; }
    // the path of the text file written; throws std::runtime_error when it cannot be written
    std::filesystem::path send(const Mail &mail);

private:
    std::filesystem::path m_dir;
    std::atomic<unsigned> m_counter{0};
};

// The menu record as a PDF: menu name and price, then each dish type with its dishes and prices.
// Uses Qt's painting, so it must run on the thread of the QGuiApplication.
QByteArray renderMenuPdf(const Json &menu);

} // namespace service
