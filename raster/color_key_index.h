// An index kept for each colour key met (a colour, or a coarser key of 24 bits or fewer):
// an open-addressed table sized for the keys it may hold, so that a lookup made for every
// pixel costs memory for the keys a picture can show, not a slot for every key there is.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvalen {

class ColorKeyIndex {
 public:
  static constexpr std::int32_t kAbsent = -1;

  // Room for `keys` distinct keys.
  explicit ColorKeyIndex(std::size_t keys)
      : m_slots(std::bit_ceil(std::max<std::size_t>(2 * keys, 16)), Slot{}),
        m_shift(32 - std::countr_zero(m_slots.size())) {}

  // The index kept for `key`, or kAbsent.
  std::int32_t Find(std::uint32_t key) const { return m_slots[SlotOf(key)].index; }

  // The index kept for `key`, to be set when it holds kAbsent: the key is new, and is held
  // from now on.
  std::int32_t& Insert(std::uint32_t key) {
    Slot& slot = m_slots[SlotOf(key)];
    slot.key = key;
    return slot.index;
  }

 private:
  static constexpr std::uint32_t kNoKey = 0xFFFFFFFFu;  // keys have 24 bits or fewer
  struct Slot {
    std::uint32_t key = kNoKey;
    std::int32_t index = kAbsent;
  };

  // Where `key` is, or the free slot it would take: its hash's slot or the next ones. At
  // least half the slots stay free, so the search ends soon.
  std::size_t SlotOf(std::uint32_t key) const {
    std::size_t slot = (key * 2654435761u) >> m_shift;
    while (m_slots[slot].key != key && m_slots[slot].key != kNoKey)
      slot = (slot + 1) & (m_slots.size() - 1);
    return slot;
  }

  std::vector<Slot> m_slots;
  int m_shift;  // keeps the top bits of the product: log2 of the slot count
};

}  // namespace orvalen
