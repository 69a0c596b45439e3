#pragma once

// What a cut does to a trunk's material.
enum class ClipType { Add = 0, Sub = 1 };
