/*
 * Gives each new contact a unique id at construction.
 */
#include "store/CHalyxContact.h"

#include "base/Utility.h"

CHalyxContact::CHalyxContact() : id(Utility::GenerateUniqueNumber()) {}

CHalyxContact::~CHalyxContact() = default;
