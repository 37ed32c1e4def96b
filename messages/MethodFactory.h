#pragma once

#include <memory>
#include <string_view>

#include "protocol/XmlRpcRequestMethod.h"

// A new message object of the row whose wire name equals name (ASCII case ignored, whole text),
// with kind 1, that row's index, no id and no parameters; null when no row matches or the row's
// class is not part of this build.
std::unique_ptr<XmlRpcRequestMethod> CreateMethodByName(std::string_view name);

// The same by row.
std::unique_ptr<XmlRpcRequestMethod> CreateMethodByIndex(int index);

// The rows' classes. Each message family registers its classes in its own source file
// (RegisterXxxMethods.cpp), one line per class:
//     registry.Add<CloseCallMethod>();
// The row comes from the class's static constexpr kIndex.
class MethodRegistry {
public:
    using Creator = std::unique_ptr<XmlRpcRequestMethod> (*)();

    template <class T>
    void Add() {
        Set(T::kIndex, [] { return std::unique_ptr<XmlRpcRequestMethod>(std::make_unique<T>()); });
    }

    Creator Get(int index) const;

private:
    void Set(int index, Creator creator);

    Creator creators_[128] = {};
};

// One registration function per message family.
void RegisterEstablishmentMethods(MethodRegistry& registry);
void RegisterCallLegMethods(MethodRegistry& registry);
void RegisterSignInMethods(MethodRegistry& registry);
void RegisterCallOfferMethods(MethodRegistry& registry);
void RegisterSubscriptionMethods(MethodRegistry& registry);
void RegisterMailMethods(MethodRegistry& registry);
void RegisterMediaMethods(MethodRegistry& registry);
void RegisterHoldParkMethods(MethodRegistry& registry);
void RegisterInstantMessageMethods(MethodRegistry& registry);
void RegisterFileMethods(MethodRegistry& registry);
void RegisterSystemMethods(MethodRegistry& registry);
void RegisterOriginationMethods(MethodRegistry& registry);
