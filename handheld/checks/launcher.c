// Starts a game as a handheld's frontend does, and notes how each of its
// processes ends:
//
//   launcher PID-FILE LOG COMMAND [ARGUMENT...]
//
// Started as the leader of a session whose controlling terminal is the
// first VT (setsid -c), it runs COMMAND as its child: the leader of a
// process group of its own, the terminal's foreground group, so that a
// stop sent to the group reaches the game's processes and not this one.
// PID-FILE gets the child's pid, which is the group's (whole once it is
// there). The child is not the session's leader: classic SDL gives up its
// controlling terminal when it takes a VT of its own, which for a leader
// would hang up the game itself.
//
// LOG gets lines for the game's own process and each one it starts: as it
// runs a program, and as it ends, whoever waits for it (a script reaps its
// own children):
//   PID NAME exec PATH
//   PID NAME exit N|signal N SECONDS
// NAME is its process name (/proc/PID/comm, as of its last exec), PATH its
// executable, SECONDS the monotonic clock's reading as it ended, to the
// millisecond (the clock of /proc/uptime on a system that has not been
// suspended). The kernel's
// process events (the proc connector, which needs root) tell each fork,
// exec and exit. The launcher takes in the orphans among the game's
// processes (PR_SET_CHILD_SUBREAPER), so it knows when none is left: it
// then hands the terminal back to its own group and ends with the child's
// status (128 + n for a signal, as a shell gives it).
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

enum { trackedCapacity = 512 };

// The processes that descend from the launcher, and their names.
static struct Tracked {
    pid_t pid;
    char name[16];
} tracked[trackedCapacity];
static int trackedCount;
static int logFile;

static struct Tracked* findTracked(pid_t pid) {
    for (int i = 0; i < trackedCount; ++i)
        if (tracked[i].pid == pid) return &tracked[i];
    return NULL;
}

static void readName(pid_t pid, char* name, size_t size) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/comm", (int)pid);
    const int comm = open(path, O_RDONLY | O_CLOEXEC);
    if (comm < 0) return;
    const ssize_t length = read(comm, name, size - 1);
    close(comm);
    if (length <= 0) return;
    name[length] = '\0';
    name[strcspn(name, "\n")] = '\0';
}

static void note(const char* line) {
    if (write(logFile, line, strlen(line)) < 0) perror("launcher: log");
}

static void onEvent(const struct proc_event* event) {
    if (event->what == PROC_EVENT_FORK) {
        const struct Tracked* parent = findTracked(event->event_data.fork.parent_tgid);
        if (parent == NULL || event->event_data.fork.child_pid != event->event_data.fork.child_tgid) return;
        if (trackedCount == trackedCapacity) {
            note("launcher: too many processes to follow\n");
            return;
        }
        tracked[trackedCount].pid = event->event_data.fork.child_pid;
        memcpy(tracked[trackedCount].name, parent->name, sizeof parent->name);
        ++trackedCount;
    } else if (event->what == PROC_EVENT_EXEC) {
        struct Tracked* process = findTracked(event->event_data.exec.process_tgid);
        if (process == NULL) return;
        readName(process->pid, process->name, sizeof process->name);
        char path[64], executable[256];
        snprintf(path, sizeof path, "/proc/%d/exe", (int)process->pid);
        const ssize_t length = readlink(path, executable, sizeof executable - 1);
        executable[length > 0 ? length : 0] = '\0';
        char line[400];
        snprintf(line, sizeof line, "%d %s exec %s\n", (int)process->pid, process->name, executable);
        note(line);
    } else if (event->what == PROC_EVENT_EXIT) {
        const pid_t pid = event->event_data.exit.process_pid;
        const struct Tracked* process = findTracked(pid);
        if (process == NULL || pid != event->event_data.exit.process_tgid || pid == getpid()) return;
        const int status = (int)event->event_data.exit.exit_code;
        char line[160];
        snprintf(line, sizeof line, "%d %s %s %d %llu.%03llu\n", (int)pid, process->name,
                 WIFSIGNALED(status) ? "signal" : "exit", WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status),
                 (unsigned long long)(event->timestamp_ns / 1000000000u),
                 (unsigned long long)(event->timestamp_ns / 1000000u % 1000u));
        note(line);
    }
}

// The kernel's process events, asked for on a netlink socket.
static int listenToProcesses(void) {
    const int events = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR);
    struct sockaddr_nl address;
    memset(&address, 0, sizeof address);
    address.nl_family = AF_NETLINK;
    address.nl_groups = CN_IDX_PROC;
    const int bufferSize = 1 << 20;
    if (events < 0 || bind(events, (struct sockaddr*)&address, sizeof address) < 0) return -1;
    setsockopt(events, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    struct {
        struct nlmsghdr header;
        struct cn_msg message;
        enum proc_cn_mcast_op operation;
    } __attribute__((packed)) request;
    memset(&request, 0, sizeof request);
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = NLMSG_DONE;
    request.header.nlmsg_pid = (unsigned)getpid();
    request.message.id.idx = CN_IDX_PROC;
    request.message.id.val = CN_VAL_PROC;
    request.message.len = sizeof request.operation;
    request.operation = PROC_CN_MCAST_LISTEN;
    return send(events, &request, sizeof request, 0) < 0 ? -1 : events;
}

// Takes every event waiting, within MILLISECONDS for the first.
static void takeEvents(int events, int milliseconds) {
    struct pollfd ready = {events, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return;
    char buffer[8192] __attribute__((aligned(NLMSG_ALIGNTO)));
    ssize_t length;
    while ((length = recv(events, buffer, sizeof buffer, MSG_DONTWAIT)) != 0) {
        if (length < 0) {
            if (errno == ENOBUFS) note("launcher: process events were lost\n");
            if (errno == EINTR || errno == ENOBUFS) continue;
            return;
        }
        for (struct nlmsghdr* header = (struct nlmsghdr*)buffer; NLMSG_OK(header, (unsigned)length);
             header = NLMSG_NEXT(header, length)) {
            const struct cn_msg* message = NLMSG_DATA(header);
            if (message->id.idx == CN_IDX_PROC && message->id.val == CN_VAL_PROC)
                onEvent((const struct proc_event*)message->data);
        }
    }
}

static void writeWhole(const char* path, const char* text) {
    char partial[512];
    snprintf(partial, sizeof partial, "%s.new", path);
    FILE* file = fopen(partial, "w");
    if (file == NULL) return;
    fputs(text, file);
    fclose(file);
    rename(partial, path);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: launcher PID-FILE LOG COMMAND [ARGUMENT...]\n");
        return 2;
    }
    logFile = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int events = listenToProcesses();
    if (logFile < 0 || events < 0 || prctl(PR_SET_CHILD_SUBREAPER, 1) < 0) {
        perror("launcher");
        return 2;
    }
    tracked[trackedCount].pid = getpid();
    readName(getpid(), tracked[trackedCount].name, sizeof tracked[0].name);
    ++trackedCount;
    const int terminal = isatty(STDIN_FILENO);
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) < 0) {
        perror("launcher: pipe");
        return 2;
    }
    const pid_t game = fork();
    if (game < 0) {
        perror("launcher: fork");
        return 2;
    }
    if (game == 0) {
        // Runs only once it leads the terminal's foreground group, with
        // every signal's default action, as a frontend starts a game: the
        // launcher may itself run as a shell's background job, which
        // ignores SIGINT and SIGQUIT, or under nohup, and a program keeps
        // a stop signal ignored that it was started with ignored.
        char go;
        sigset_t none;
        close(ready[1]);
        setpgid(0, 0);
        for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, NULL);
        while (read(ready[0], &go, 1) < 0 && errno == EINTR) {}
        execvp(argv[3], argv + 3);
        perror(argv[3]);
        _exit(127);
    }
    close(ready[0]);
    setpgid(game, game);
    if (terminal && tcsetpgrp(STDIN_FILENO, game) < 0) perror("launcher: tcsetpgrp");
    char text[32];
    snprintf(text, sizeof text, "%d\n", (int)game);
    writeWhole(argv[1], text);
    close(ready[1]);

    // A process's exit event comes before its parent can reap it, so once
    // none is left to reap, every event of theirs is waiting.
    int gameStatus = 0;
    for (;;) {
        int status;
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended < 0 && errno == ECHILD) break;
        if (ended == game) gameStatus = status;
        takeEvents(events, ended > 0 ? 0 : 100);
    }
    takeEvents(events, 0);
    if (terminal) {
        // From a background group that takes SIGTTOU, which is held off here.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpgrp());
    }
    return WIFSIGNALED(gameStatus) ? 128 + WTERMSIG(gameStatus) : WEXITSTATUS(gameStatus);
}
