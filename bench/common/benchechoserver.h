// A bare cppzmq ROUTER that sends every message straight back on a thread of its own: the
// floor that the transport alone gives a request and its reply, for benchmarks that time
// requests of the JSON API beside it.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <zmq.hpp>

namespace BenchEcho {

class EchoServer
{
public:
    explicit EchoServer(zmq::context_t &context)
        : m_socket(context, zmq::socket_type::router)
    {
        m_socket.set(zmq::sockopt::linger, 0);
        m_socket.bind("tcp://127.0.0.1:*");
        m_endpoint = m_socket.get(zmq::sockopt::last_endpoint);
        m_thread = std::thread([this] { run(); });
    }

    EchoServer(const EchoServer &) = delete;
    EchoServer &operator=(const EchoServer &) = delete;

    ~EchoServer()
    {
        m_stop = true;
        m_thread.join();
    }

    std::string endpoint() const { return m_endpoint; }

private:
    void run()
    {
        zmq::pollitem_t item{m_socket.handle(), 0, ZMQ_POLLIN, 0};
        std::vector<zmq::message_t> frames;
        while (!m_stop) {
            if (zmq::poll(&item, 1, std::chrono::milliseconds(50)) <= 0)
                continue;
            for (;;) {
                zmq::message_t message;
                if (!m_socket.recv(message, zmq::recv_flags::dontwait))
                    break;
                const bool more = message.more();
                frames.push_back(std::move(message));
                if (more)
                    continue;
                for (std::size_t i = 0; i < frames.size(); ++i)
                    m_socket.send(frames[i], i + 1 < frames.size() ? zmq::send_flags::sndmore
                                                                   : zmq::send_flags::none);
                frames.clear();
            }
        }
    }

    zmq::socket_t m_socket;
    std::string m_endpoint;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace BenchEcho
