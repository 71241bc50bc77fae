#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// A stand-in for the network between the program and a test server: it passes every connection
// made to its own socket on to the server's socket, until it is told to cut. A cut closes every
// connection through it at once, in both directions, as a pulled cable seen by both ends; new
// connections go through again.
//
// cutAt() arms a cut at the next message from a program that holds a given text (a statement's
// text, or a value bound to it): `Before` drops that message, `After` passes it on and then cuts,
// so that the server does the work and the program never hears the answer.
class CutProxy {
public:
    enum class When { Before, After };

    CutProxy(QString serverSocketDir, int port)
        : m_serverPath(QStringLiteral("%1/.s.PGSQL.%2").arg(serverSocketDir).arg(port).toUtf8())
        , m_port(port) {}
    ~CutProxy() {
        if (m_thread.joinable()) {
            m_stop = true;
            const char wake = 0;
            [[maybe_unused]] const ssize_t sent = ::write(m_wake[1], &wake, 1);
            m_thread.join();
        }
        for (const auto &[client, server] : m_pairs) {
            ::close(client);
            ::close(server);
        }
        if (m_listen >= 0)
            ::close(m_listen);
        if (m_wake[0] >= 0) {
            ::close(m_wake[0]);
            ::close(m_wake[1]);
        }
        if (!m_dir.isEmpty()) {
            ::unlink(listenPath().constData());
            ::rmdir(m_dir.toUtf8().constData());
        }
    }
    CutProxy(const CutProxy &) = delete;
    CutProxy &operator=(const CutProxy &) = delete;

    // Empty when the proxy listens, else why it does not.
    QString start() {
        char pattern[] = "/tmp/kompendor-cut-XXXXXX";
        if (!mkdtemp(pattern))
            return QStringLiteral("cannot make a folder under /tmp");
        m_dir = QString::fromLatin1(pattern);
        // The server's own user reaches the socket when a test runs as root.
        ::chmod(pattern, 0755);
        m_listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, listenPath().constData(), sizeof address.sun_path - 1);
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 16) != 0 || ::pipe(m_wake) != 0)
            return QStringLiteral("cannot listen on %1").arg(QString::fromUtf8(listenPath()));
        m_thread = std::thread([this] { serve(); });
        return {};
    }

    // The folder of the proxy's socket: the host of a server address that goes through it.
    QString socketDir() const { return m_dir; }

    void cutAt(const QByteArray &text, When when) {
        const std::lock_guard lock(m_mutex);
        m_text = text;
        m_when = when;
        m_cuts = 0;
    }
    // Cuts every connection now.
    void cutNow() {
        {
            const std::lock_guard lock(m_mutex);
            m_cutNow = true;
        }
        const char wake = 0;
        [[maybe_unused]] const ssize_t sent = ::write(m_wake[1], &wake, 1);
    }
    // How many cuts were made since the last cutAt().
    int cuts() const { return m_cuts; }

private:
    QByteArray listenPath() const {
        return QStringLiteral("%1/.s.PGSQL.%2").arg(m_dir).arg(m_port).toUtf8();
    }

    void serve() {
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            std::vector<pollfd> watched{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            for (const auto &[client, server] : m_pairs) {
                watched.push_back({client, POLLIN, 0});
                watched.push_back({server, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), -1) < 0)
                continue;
            if (watched[1].revents) {
                char drained[16];
                [[maybe_unused]] const ssize_t read = ::read(m_wake[0], drained, sizeof drained);
                const std::lock_guard lock(m_mutex);
                if (m_cutNow) {
                    m_cutNow = false;
                    cutAll();
                    continue;
                }
            }
            if (watched[0].revents & POLLIN)
                accept();
            for (size_t i = 2; i < watched.size(); ++i) {
                if (!watched[i].revents)
                    continue;
                const size_t pair = (i - 2) / 2;
                if (pair >= m_pairs.size())
                    break;
                const bool fromClient = (i - 2) % 2 == 0;
                const int from = fromClient ? m_pairs[pair].first : m_pairs[pair].second;
                const int to = fromClient ? m_pairs[pair].second : m_pairs[pair].first;
                const ssize_t n = ::read(from, buffer.data(), buffer.size());
                if (n <= 0) {
                    ::close(m_pairs[pair].first);
                    ::close(m_pairs[pair].second);
                    m_pairs.erase(m_pairs.begin() + std::ptrdiff_t(pair));
                    break;
                }
                const QByteArray chunk(buffer.data(), n);
                bool cut = false;
                {
                    const std::lock_guard lock(m_mutex);
                    if (fromClient && !m_text.isEmpty() && chunk.contains(m_text)) {
                        cut = true;
                        if (m_when == When::After)
                            sendAll(to, chunk);
                        m_text.clear();
                    }
                }
                if (cut) {
                    cutAll();
                    break;
                }
                sendAll(to, chunk);
            }
        }
    }

    void accept() {
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_serverPath.constData(), sizeof address.sun_path - 1);
        if (::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        m_pairs.emplace_back(client, server);
    }

    static void sendAll(int to, const QByteArray &bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(to, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    // Counted before the sockets close, so that a program that sees its connection end sees
    // the cut counted.
    void cutAll() {
        ++m_cuts;
        for (const auto &[client, server] : m_pairs) {
            ::close(client);
            ::close(server);
        }
        m_pairs.clear();
    }

    QByteArray m_serverPath;
    int m_port;
    QString m_dir;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_cuts = 0;
    std::mutex m_mutex;
    QByteArray m_text;
    When m_when = When::Before;
    bool m_cutNow = false;
    std::vector<std::pair<int, int>> m_pairs; // client and server sockets, the thread's own
};
