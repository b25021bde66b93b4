// Built without -static, so it imports libstdc++'s and winpthread's DLLs.
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

int main(int argc, char**) {
    std::mutex mutex;
    std::string text(static_cast<size_t>(argc), 'x');
    std::thread([&] {
        std::lock_guard<std::mutex> lock(mutex);
        text += 'y';
    }).join();
    std::cout << text << '\n';
    return 0;
}
