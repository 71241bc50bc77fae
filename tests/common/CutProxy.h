#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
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
        for (const Link &link : m_links) {
            ::close(link.fd[0]);
            ::close(link.fd[1]);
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

    // `downMs`: for so long after the cut, new connections are closed at once, as by a network
    // still down.
    void cutAt(const QByteArray &text, When when, int downMs = 0) {
        const std::lock_guard lock(m_mutex);
        m_text = text;
        m_when = when;
        m_downMs = downMs;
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

    // A connection through the proxy: the program's socket and the server's, and the bytes
    // waiting to be sent to each, so that a side that does not read (a program that leaves its
    // notices unread) never holds up the others.
    struct Link {
        int fd[2];
        QByteArray out[2];
    };

    void serve() {
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            std::vector<pollfd> watched{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            for (const Link &link : m_links)
                for (int side = 0; side < 2; ++side)
                    watched.push_back({link.fd[side],
                                       short(POLLIN | (link.out[side].isEmpty() ? 0 : POLLOUT)),
                                       0});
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
            bool cut = false;
            std::vector<size_t> ended;
            for (size_t i = 2; i < watched.size() && !cut; ++i) {
                const size_t index = (i - 2) / 2;
                const int side = int((i - 2) % 2);
                if (index >= m_links.size())
                    break;
                Link &link = m_links[index];
                if (watched[i].revents & POLLOUT)
                    flush(link, side);
                if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(link.fd[side], buffer.data(), buffer.size());
                if (n <= 0) {
                    ended.push_back(index);
                    continue;
                }
                const QByteArray chunk(buffer.data(), n);
                const int other = 1 - side;
                {
                    const std::lock_guard lock(m_mutex);
                    if (side == 0 && !m_text.isEmpty() && chunk.contains(m_text)) {
                        cut = true;
                        m_text.clear();
                        if (m_when == When::Before)
                            continue;
                    }
                }
                link.out[other] += chunk;
                flush(link, other);
            }
            if (cut) {
                // What was passed on reaches the server before the cut closes its socket.
                for (Link &link : m_links)
                    flush(link, 1, true);
                cutAll();
                continue;
            }
            for (auto index = ended.rbegin(); index != ended.rend(); ++index) {
                ::close(m_links[*index].fd[0]);
                ::close(m_links[*index].fd[1]);
                m_links.erase(m_links.begin() + std::ptrdiff_t(*index));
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
        if (std::chrono::steady_clock::now() < m_downUntil ||
            ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        m_links.push_back({{client, server}, {}});
    }

    // Sends what waits for `side` as far as it takes it; `wait`: all of it.
    static void flush(Link &link, int side, bool wait = false) {
        QByteArray &out = link.out[side];
        while (!out.isEmpty()) {
            const ssize_t n = ::send(link.fd[side], out.constData(), size_t(out.size()),
                                     MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
            if (n <= 0)
                return;
            out.remove(0, n);
        }
    }

    // Counted before the sockets close, so that a program that sees its connection end sees
    // the cut counted.
    void cutAll() {
        ++m_cuts;
        m_downUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_downMs);
        for (const Link &link : m_links) {
            ::close(link.fd[0]);
            ::close(link.fd[1]);
        }
        m_links.clear();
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
    int m_downMs = 0;
    std::chrono::steady_clock::time_point m_downUntil; // the thread's own
    std::vector<Link> m_links;                         // the thread's own
};
