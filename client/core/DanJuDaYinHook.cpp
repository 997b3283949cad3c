#include "client/core/DanJuDaYinHook.h"

namespace {
DanJuDaYinHook::Function &slot()
{
    static DanJuDaYinHook::Function print;
    return print;
}
} // namespace

namespace DanJuDaYinHook {

void Register(Function print)
{
    slot() = std::move(print);
}

Function Get()
{
    return slot();
}

} // namespace DanJuDaYinHook
