// What one port access costs on the Linux port layer, against what the
// system call underneath costs on the machine's own sysfs files, and against
// a port instruction where ioperm is available (it is not on kernels built
// without CONFIG_X86_IOPL_IOPERM).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/io.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kmc2615.h"
#include "platform/linux_sysfs.h"

namespace {

// The first function of the machine's own PCI tree, if it has one.
std::string first_config_file() {
    DIR* d = opendir("/sys/bus/pci/devices");
    if (d == nullptr) return {};
    std::string path;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        path = std::string("/sys/bus/pci/devices/") + e->d_name + "/config";
        break;
    }
    closedir(d);
    return path;
}

void BM_SysfsConfigPread(benchmark::State& state) {
    const std::string path = first_config_file();
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("no sysfs config file");
        return;
    }
    for (auto _ : state) {
        uint32_t v = 0;
        benchmark::DoNotOptimize(pread(fd, &v, 4, 0));
        benchmark::DoNotOptimize(v);
    }
    close(fd);
}
BENCHMARK(BM_SysfsConfigPread);

// One configuration read of the scan: open, pread, close.
void BM_SysfsConfigOpenReadClose(benchmark::State& state) {
    const std::string path = first_config_file();
    if (path.empty()) {
        state.SkipWithError("no sysfs config file");
        return;
    }
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        uint32_t v = 0;
        benchmark::DoNotOptimize(pread(fd, &v, 4, 0));
        close(fd);
    }
}
BENCHMARK(BM_SysfsConfigOpenReadClose);

// A fake tree with one card whose window is a plain file.
class FakeCard {
public:
    FakeCard() {
        char tmpl[] = "/tmp/kmc-bench-XXXXXX";
        root_ = mkdtemp(tmpl);
        const std::string dev = root_ + "/devices/0000:01:00.0";
        mkdir((root_ + "/devices").c_str(), 0755);
        mkdir(dev.c_str(), 0755);
        unsigned char config[256] = {0xB5, 0x10, 0x15, 0x26};
        config[0x1C] = 0x01;
        config[0x1D] = 0xE0;
        write_file(dev + "/config", config, sizeof config);
        std::string resource;
        for (int bar = 0; bar < 7; ++bar) {
            resource += bar == 3 ? "0x000000000000e000 0x000000000000e00f 0x0000000000040101\n"
                                 : "0x0000000000000000 0x0000000000000000 0x0000000000000000\n";
        }
        write_file(dev + "/resource", resource.data(), resource.size());
        const unsigned char window[16] = {};
        write_file(dev + "/resource3", window, sizeof window);
        kmc::linux_ports::set_pci_root(root_.c_str());
        ok_ = kmc2615_initial() == 1;
    }
    ~FakeCard() {
        kmc::linux_ports::close_windows();
        const std::string cmd = "rm -rf " + root_;
        if (std::system(cmd.c_str()) != 0) std::perror("rm");
    }
    bool ok() const { return ok_; }

private:
    static void write_file(const std::string& path, const void* data, size_t n) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(data, 1, n, f);
        std::fclose(f);
    }
    std::string root_;
    bool ok_ = false;
};

void BM_LibraryWindowRead(benchmark::State& state) {
    FakeCard card;
    if (!card.ok()) {
        state.SkipWithError("fake card not found");
        return;
    }
    for (auto _ : state) {
        uint32_t v = 0;
        GetPortVal(0xE000, &v, 2);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_LibraryWindowRead);

void BM_LibraryWindowWrite(benchmark::State& state) {
    FakeCard card;
    if (!card.ok()) {
        state.SkipWithError("fake card not found");
        return;
    }
    uint32_t i = 0;
    for (auto _ : state) SetPortVal(0xE008, ++i, 2);
}
BENCHMARK(BM_LibraryWindowWrite);

// A port instruction, for comparison: port 0x80 (POST code), read.
void BM_PortInstruction(benchmark::State& state) {
    if (ioperm(0x80, 1, 1) != 0) {
        const std::string why = std::string("ioperm: ") + std::strerror(errno);
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(inb(0x80));
    ioperm(0x80, 1, 0);
}
BENCHMARK(BM_PortInstruction);

}  // namespace

BENCHMARK_MAIN();
