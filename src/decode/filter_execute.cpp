/*
 * Interprets a prepared filter program against the machine's registers, flags and masked memory.
 * Each operand resolves to a byte pointer: either a register or immediate cell, or a memory
 * address formed from a cell plus a base and wrapped by kFilterMemoryMask. regs[7] serves as the
 * stack pointer for push, pop, call and return. Running off the end, or sending control to an
 * index outside the program, ends the run with true; false means the step budget ran out.
 */
#include <bit>
#include <cstring>

#include "decode/filter_machine.h"
#include "decode/standard_filters.h"
#include "decode/x86_modulo_filter.h"

namespace zeq {

// Register and immediate cells are read and written through byte pointers like
// memory, so their low byte must come first.
static_assert(std::endian::native == std::endian::little, "filter machine assumes little-endian");

namespace {

// Flag bits: carry in bit 0, zero in bit 1, and sign copied from bit 31 of the result.
constexpr uint32_t kCarry = 1;
constexpr uint32_t kZero = 2;
constexpr uint32_t kSign = 0x80000000u;

inline uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void Put32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

// Bytewise instructions read and write only the low byte of the operand.
inline uint32_t Get(const uint8_t* p, bool bytewise) {
  return bytewise ? *p : Get32(p);
}

inline void Put(uint8_t* p, uint32_t v, bool bytewise) {
  if (bytewise) {
    *p = uint8_t(v);
  } else {
    Put32(p, v);
  }
}

inline uint32_t ZeroOrSign(uint32_t r) {
  return r == 0 ? kZero : (r & kSign);
}

// A zero result sets only kZero, even with a carry: 0xFFFFFFFF + 1 gives r = 0 and flags = kZero.
inline uint32_t ArithmeticFlags(uint32_t r, bool carry) {
  return r == 0 ? kZero : (carry ? kCarry : 0) | (r & kSign);
}

}  // namespace

bool FilterMachine::ExecuteProgram(Instruction* code, int32_t count) {
  // An empty or missing program counts as finished.
  if (code == nullptr || count <= 0) return true;
  EnsureMemory();
  uint8_t* const mem = memory_.get();
  const uint32_t limit = uint32_t(count);
  // Only control transfers test the budget, because a program without them ends after at most
  // count steps.
  int64_t budget = kFilterStepBudget;
  uint32_t& sp = regs[7];

  auto place = [mem](const Operand& op) -> uint8_t* {
    if (op.kind == OperandMemory) return mem + ((*op.target + op.base) & kFilterMemoryMask);
    return reinterpret_cast<uint8_t*>(op.target);
  };
  auto stack = [mem](uint32_t address) -> uint8_t* { return mem + (address & kFilterMemoryMask); };

  uint32_t i = 0;
  for (;;) {
    if (i >= limit) return true;
    Instruction& ins = code[i];
    const bool bw = ins.bytewise;
    uint32_t next = i + 1;
    bool transfer = false;

    switch (static_cast<FilterOp>(ins.opcode)) {
      case FilterOp::MOV:
        Put(place(ins.operand1), Get(place(ins.operand2), bw), bw);
        break;
      case FilterOp::CMP: {
        uint32_t a = Get(place(ins.operand1), bw), b = Get(place(ins.operand2), bw);
        uint32_t r = a - b;
        // a < r detects the borrow: 3 - 5 wraps to 0xFFFFFFFE, which is above 3, so carry is set;
        // 5 - 3 = 2 leaves it clear.
        flags = ArithmeticFlags(r, a < r);
        break;
      }
      case FilterOp::ADD: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t a = Get(p1, bw), b = Get(place(ins.operand2), bw);
        uint32_t r = a + b;
        // The sum wrapped exactly when it is below a.
        flags = ArithmeticFlags(r, r < a);
        Put(p1, r, bw);
        break;
      }
      case FilterOp::SUB: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t a = Get(p1, bw), b = Get(place(ins.operand2), bw);
        uint32_t r = a - b;
        flags = ArithmeticFlags(r, r > a);
        Put(p1, r, bw);
        break;
      }
      case FilterOp::JZ:
        transfer = (flags & kZero) != 0;
        break;
      case FilterOp::JNZ:
        transfer = (flags & kZero) == 0;
        break;
      case FilterOp::INC: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t r = Get(p1, bw) + 1;
        flags = ZeroOrSign(r);
        Put(p1, r, bw);
        break;
      }
      case FilterOp::DEC: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t r = Get(p1, bw) - 1;
        flags = ZeroOrSign(r);
        Put(p1, r, bw);
        break;
      }
      case FilterOp::JMP:
        transfer = true;
        break;
      case FilterOp::XOR:
      case FilterOp::AND:
      case FilterOp::OR: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t a = Get(p1, bw), b = Get(place(ins.operand2), bw);
        uint32_t r = ins.opcode == uint32_t(FilterOp::XOR)   ? a ^ b
                     : ins.opcode == uint32_t(FilterOp::AND) ? a & b
                                                             : a | b;
        flags = ZeroOrSign(r);
        Put(p1, r, bw);
        break;
      }
      case FilterOp::TEST:
        flags = ZeroOrSign(Get(place(ins.operand1), bw) & Get(place(ins.operand2), bw));
        break;
      case FilterOp::JS:
        transfer = (flags & kSign) != 0;
        break;
      case FilterOp::JNS:
        transfer = (flags & kSign) == 0;
        break;
      case FilterOp::JB:
        transfer = (flags & kCarry) != 0;
        break;
      case FilterOp::JBE:
        transfer = (flags & (kCarry | kZero)) != 0;
        break;
      case FilterOp::JA:
        transfer = (flags & (kCarry | kZero)) == 0;
        break;
      case FilterOp::JAE:
        transfer = (flags & kCarry) == 0;
        break;
      case FilterOp::PUSH: {
        const uint8_t* p1 = place(ins.operand1);
        // Stack entries are always four bytes, whatever the bytewise flag.
        sp -= 4;
        Put32(stack(sp), Get32(p1));
        break;
      }
      case FilterOp::POP:
        Put32(place(ins.operand1), Get32(stack(sp)));
        sp += 4;
        break;
      case FilterOp::CALL: {
        uint8_t* p1 = place(ins.operand1);
        sp -= 4;
        // The return index pushed is that of the next instruction; a target outside the program
        // ends the run.
        Put32(stack(sp), i + 1);
        next = Get32(p1);
        if (next >= limit) return true;
        if (--budget <= 0) return false;
        i = next;
        continue;
      }
      case FilterOp::RET:
        // A stack pointer at or above its starting value means there is nothing left to return to,
        // which ends the run normally.
        if (sp >= kFilterStackTop) return true;
        next = Get32(stack(sp));
        if (next >= limit) return true;
        if (--budget <= 0) return false;
        sp += 4;
        i = next;
        continue;
      case FilterOp::NOT: {
        uint8_t* p1 = place(ins.operand1);
        Put(p1, ~Get(p1, bw), bw);
        break;
      }
      case FilterOp::SHL:
      case FilterOp::SHR:
      case FilterOp::SAR: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t a = Get(p1, bw), b = Get(place(ins.operand2), bw);
        // The count uses its low five bits, and carry is the last bit shifted out. Example: SHR of
        // 6 by 2 checks bit 1 of 6, so carry is set and the result is 1.
        uint32_t shift = b & 31, before = (b - 1) & 31, r, carry;
        if (ins.opcode == uint32_t(FilterOp::SHL)) {
          r = a << shift;
          carry = (a << before) >> 31;
        } else {
          r = ins.opcode == uint32_t(FilterOp::SHR) ? a >> shift : uint32_t(int32_t(a) >> shift);
          carry = (a >> before) & 1;
        }
        flags = ZeroOrSign(r) | carry;
        Put(p1, r, bw);
        break;
      }
      case FilterOp::NEG: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t r = 0u - Get(p1, bw);
        // Carry is set for any nonzero operand.
        flags = r == 0 ? kZero : (r & kSign) | kCarry;
        Put(p1, r, bw);
        break;
      }
      case FilterOp::PUSHA:
        // regs[0] lands highest and regs[7], the old stack pointer, lowest at sp - 32.
        for (uint32_t k = 0; k < 8; ++k) Put32(stack(sp - 4 - 4 * k), regs[k]);
        sp -= 32;
        break;
      case FilterOp::POPA: {
        // s keeps the start because sp aliases regs[7]. The first pass of the loop reloads regs[7]
        // with the value PUSHA saved, which puts the pointer back where it stood before that
        // PUSHA.
        const uint32_t s = sp;
        for (uint32_t k = 0; k < 8; ++k) regs[7 - k] = Get32(stack(s + 4 * k));
        break;
      }
      case FilterOp::PUSHF:
        sp -= 4;
        Put32(stack(sp), flags);
        break;
      case FilterOp::POPF:
        flags = Get32(stack(sp));
        sp += 4;
        break;
      case FilterOp::MOVZX:
        // Zero-extends one byte into a 32-bit store.
        Put32(place(ins.operand1), *place(ins.operand2));
        break;
      case FilterOp::MOVSX:
        // Sign-extends, so byte 0x80 stores 0xFFFFFF80.
        Put32(place(ins.operand1), uint32_t(int32_t(int8_t(*place(ins.operand2)))));
        break;
      case FilterOp::XCHG: {
        uint8_t* p1 = place(ins.operand1);
        uint8_t* p2 = place(ins.operand2);
        uint32_t a = Get(p1, bw), b = Get(p2, bw);
        Put(p1, b, bw);
        Put(p2, a, bw);
        break;
      }
      case FilterOp::MUL: {
        uint8_t* p1 = place(ins.operand1);
        Put(p1, Get(p1, bw) * Get(place(ins.operand2), bw), bw);
        break;
      }
      case FilterOp::DIV: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t b = Get(place(ins.operand2), bw);
        // Division by zero leaves the destination unchanged.
        if (b != 0) Put(p1, Get(p1, bw) / b, bw);
        break;
      }
      case FilterOp::ADC:
      case FilterOp::SBB: {
        uint8_t* p1 = place(ins.operand1);
        uint32_t a = Get(p1, bw), b = Get(place(ins.operand2), bw), c = flags & kCarry;
        uint32_t r;
        bool carry;
        if (ins.opcode == uint32_t(FilterOp::ADC)) {
          r = a + b + c;
          // With a carry in, r == a means b was 0xFFFFFFFF and the sum wrapped; SBB mirrors this
          // with a borrow.
          carry = r < a || (r == a && c != 0);
        } else {
          r = a - b - c;
          carry = r > a || (r == a && c != 0);
        }
        flags = ArithmeticFlags(r, carry);
        Put(p1, r, bw);
        break;
      }
      case FilterOp::IDLE:
        break;
      case FilterOp::NATIVE:
        // operand1.value names the native filter; a true result from the x86 form ends the run.
        if (IsX86ModuloKind(ins.operand1.value)) {
          if (RunX86ModuloFilter(ins.operand1.value, mem, regs)) return true;
          // The program itself follows; this check costs it no step.
          i = next;
          continue;
        }
        // A standard filter runs, and the program then continues with the next instruction.
        RunStandardFilter(ins.operand1.value, mem, regs);
        break;
    }

    if (transfer) {
      // Jump targets are instruction indices read from operand1; one out of range ends the run
      // with true.
      next = Get32(place(ins.operand1));
      if (next >= limit) return true;
      if (--budget <= 0) return false;
    } else {
      --budget;
    }
    i = next;
  }
}

}  // namespace zeq
