#include <memory>

#include "platform/Application.h"

int main(int argc, char** argv) {
    Runtime::init(argc, argv);
    return Runtime::run(std::make_unique<Application>());
}
