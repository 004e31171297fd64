// Runs in a process of their own: a forked child (this program's code, or the kova executable
// in a folder) with its standard streams on pipes to the test, and what the tests of such runs
// share: the instructions that wait at the charge prompt and a folder's files by name.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support.hpp"

namespace kova::test {

// kova.inp of p-cresol with every option that writes a file, but no CHFRAG line: the run asks
// for the net charge at the terminal, and so waits there as long as a test needs.
inline const std::string kAsksForCharge =
    "FORMAT *shelx\nINPUT cresol.res\nRINGS 3 8 *special\nNCELLS 1\nExtend_H\n"
    "DATABANK kova_test.db\n";
inline const std::string kChargePrompt = " Enter net charge of fragment   1 [0.] : ";

// Every file of a directory, by name, with its text (a link by the text it leads to), but
// those named in `leaving_out`.
inline std::map<std::string, std::string> snapshot(const TempDir& dir,
                                                   const std::set<std::string>& leaving_out = {}) {
    std::map<std::string, std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && !leaving_out.count(name)) v[name] = dir.read(name);
    }
    return v;
}

// A process number that no process has: a child's, once it has ended and been reaped.
inline long ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A run in a process of its own, started by `body` in the forked child with standard input a
// pipe the test writes, standard output a pipe the test reads (or a descriptor given) and
// standard error a third pipe; `body` returns the exit status. The signals a run catches start
// at their default action, as from a terminal (an ignored signal stays ignored across fork and
// exec, as in a test started in the background).
class Child {
public:
    explicit Child(const std::function<int()>& body, int stdout_fd = -1) {
        int in[2], out[2], err[2];
        EXPECT_EQ(::pipe(in), 0);
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(err), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(stdout_fd >= 0 ? stdout_fd : out[1], 1);
            ::dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(s, SIG_DFL);
            const int status = body();
            std::cout.flush();
            ::_exit(status);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    // The kova executable running in `dir`.
    static Child kova_in(const std::filesystem::path& dir, int stdout_fd = -1) {
        return Child(
            [dir] {
                if (::chdir(dir.c_str()) != 0) return 120;
                ::execl(KOVA_BINARY, KOVA_BINARY, static_cast<char*>(nullptr));
                return 121;
            },
            stdout_fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0) ::close(fd);
    }
    pid_t pid() const { return pid_; }
    // Reads standard output until it holds `text`; false when the output ends first or
    // 60 s pass.
    bool wait_for(const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (out_text_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) return false;
            out_text_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    void answer(const std::string& text) {
        ASSERT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void close_output() {
        ::close(out_);
        out_ = -1;
    }
    void signal(int s) { ::kill(pid_, s); }
    // Waits for the end. The exit status, or -1 with `killed_by` set when a signal killed it.
    int wait(int* killed_by = nullptr) {
        ::close(in_);
        in_ = -1;
        auto drain = [](int fd, std::string& into) {
            char buf[4096];
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
                into.append(buf, static_cast<std::size_t>(n));
        };
        // Standard output is drained so that a full pipe cannot hold the child up.
        if (out_ >= 0) drain(out_, out_text_);
        drain(err_, err_text_);
        int st = 0;
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
        if (WIFSIGNALED(st)) {
            if (killed_by) *killed_by = WTERMSIG(st);
            return -1;
        }
        return WEXITSTATUS(st);
    }
    const std::string& out() const { return out_text_; }
    const std::string& err() const { return err_text_; }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
};

}  // namespace kova::test
