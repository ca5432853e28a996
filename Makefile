# make run   — set everything up, build and start the app (under Xvfb when there is no display)
# make test  — set everything up, build and run every test suite
# make bench — benchmarks
BUILD_DIR ?= build
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DREELKEEP_WERROR=ON
endif

.PHONY: all bootstrap ui build run test bench clean

all: build

bootstrap:
	@scripts/bootstrap.sh

ui: bootstrap
	@if [ -f ui/package.json ]; then npm run --prefix ui build --silent; fi

build: ui
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR)

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD_DIR)/reelkeep; \
	else xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD_DIR)/reelkeep; fi

test: build
	@scripts/run-tests.sh $(BUILD_DIR)

bench: build
	@scripts/run-benchmarks.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) ui/dist
