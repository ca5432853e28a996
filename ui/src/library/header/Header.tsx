import { FilePlus, Film, FolderSearch, List, Moon, Music, Search, Settings, Sun, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { layers } from '../../lib/layers';
import type { MediaType, ThumbnailSize } from '../../lib/settings';
import type { Filters } from '../../state/use-filters';
import type { Navigation } from '../../state/use-navigation';
import type { Preferences } from '../../state/use-preferences';
import type { Registration } from '../../state/use-registration';
import type { Settings as SettingsState } from '../../state/use-settings';
import { Logo } from './Logo';

export interface HeaderProps {
  /** The view's own controls show only while no item is open. */
  navigation: Pick<Navigation, 'currentView' | 'openVideo' | 'goHome'>;
  preferences: Pick<
    Preferences,
    'mediaType' | 'setMediaType' | 'thumbnailSize' | 'setThumbnailSize' | 'theme' | 'toggleTheme'
  >;
  filters: Pick<Filters, 'searchText' | 'setSearchText'>;
  registration: Pick<Registration, 'scanRunning' | 'scanFolder' | 'addRunning' | 'addFiles'>;
  settings: Pick<SettingsState, 'openSettings'>;
}

// Below the large breakpoint the switch shrinks to its icons, so audio stays within reach in a
// half-screen window.
const mediaTypes: readonly { value: MediaType; label: ReactNode; title: string }[] = [
  { value: 'video', label: <CompactLabel icon={<Film size={16} />} text="VIDEO" />, title: 'VIDEO' },
  { value: 'audio', label: <CompactLabel icon={<Music size={16} />} text="MUSIC" />, title: 'MUSIC' },
];

function CompactLabel({ icon, text }: { icon: ReactNode; text: string }) {
  return (
    <>
      <span className="lg:hidden">{icon}</span>
      <span className="hidden lg:inline">{text}</span>
    </>
  );
}

const cardSizes: readonly { value: ThumbnailSize; label: ReactNode; title?: string }[] = [
  { value: 'detail', label: <List size={16} />, title: 'リスト表示' },
  { value: 'small', label: 'S' },
  { value: 'medium', label: 'M' },
  { value: 'large', label: 'L' },
  { value: 'xlarge', label: 'LL' },
];

export function Header({ navigation, preferences, filters, registration, settings }: HeaderProps) {
  const browsing = navigation.openVideo === null;
  const { scanRunning, addRunning } = registration;
  return (
    <header
      className="relative flex h-14 shrink-0 items-center gap-3 border-b border-surface-hover bg-surface/80 px-4 backdrop-blur"
      style={{ zIndex: layers.header }}
    >
      <button type="button" onClick={navigation.goHome} className="flex shrink-0 items-center gap-2">
        <Logo />
        <span className="text-lg font-bold tracking-tight">Reelkeep</span>
      </button>
      {browsing && (
        <Segmented
          className="flex"
          options={mediaTypes}
          current={preferences.mediaType}
          onSelect={preferences.setMediaType}
        />
      )}
      <div className="flex min-w-0 flex-1 justify-center">
        {browsing && navigation.currentView === 'videos' && (
          <SearchField text={filters.searchText} onChange={filters.setSearchText} />
        )}
      </div>
      {browsing && (
        <>
          <Segmented
            className="hidden sm:flex"
            options={cardSizes}
            current={preferences.thumbnailSize}
            onSelect={preferences.setThumbnailSize}
          />
          <RegisterButton
            title="フォルダを参照して登録"
            icon={<FolderSearch size={16} />}
            label={scanRunning ? 'Scanning...' : 'Scan'}
            busy={scanRunning}
            onClick={registration.scanFolder}
          />
          <RegisterButton
            title="ファイルを参照して登録"
            icon={<FilePlus size={16} />}
            label={addRunning ? 'Adding...' : 'Add'}
            busy={addRunning}
            onClick={registration.addFiles}
          />
        </>
      )}
      <IconButton title="テーマカラーを変更" onClick={preferences.toggleTheme}>
        {preferences.theme === 'light' ? <Sun size={18} /> : <Moon size={18} />}
      </IconButton>
      <IconButton title="Settings" onClick={settings.openSettings}>
        <Settings size={18} />
      </IconButton>
    </header>
  );
}

function Segmented<T extends string>({
  options,
  current,
  onSelect,
  className,
}: {
  options: readonly { value: T; label: ReactNode; title?: string }[];
  current: T;
  onSelect: (value: T) => void;
  className: string;
}) {
  return (
    <div className={`shrink-0 items-center gap-1 rounded-lg bg-surface-hover/60 p-1 ${className}`}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          title={option.title}
          onClick={() => onSelect(option.value)}
          className={`rounded-md px-2.5 py-1 text-xs font-semibold ${
            option.value === current ? 'bg-accent text-white' : 'text-text-secondary hover:text-text-primary'
          }`}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

function SearchField({ text, onChange }: { text: string; onChange: (text: string) => void }) {
  return (
    // Shrinks with the window rather than pushing into the controls beside it.
    <div className="flex w-full max-w-xl min-w-0 items-center">
      <div className="relative min-w-0 flex-1">
        <input
          type="text"
          value={text}
          placeholder="Search videos..."
          onChange={(event) => onChange(event.target.value)}
          className="w-full rounded-l-full border border-surface-hover bg-background px-4 py-1.5 pr-9 text-sm outline-none focus:border-accent"
        />
        {text !== '' && (
          <button
            type="button"
            onClick={() => onChange('')}
            className="absolute top-1/2 right-2 -translate-y-1/2 text-text-secondary hover:text-text-primary"
          >
            <X size={16} />
          </button>
        )}
      </div>
      {/* Filtering follows every keystroke; the button is only the familiar shape of a search bar. */}
      <button
        type="button"
        className="rounded-r-full border border-l-0 border-surface-hover bg-surface-hover px-4 py-1.5 text-text-secondary"
      >
        <Search size={16} />
      </button>
    </div>
  );
}

function RegisterButton({
  title,
  icon,
  label,
  busy,
  onClick,
}: {
  title: string;
  icon: ReactNode;
  label: string;
  busy: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      title={title}
      disabled={busy}
      onClick={onClick}
      className="flex shrink-0 items-center gap-1.5 rounded-lg bg-surface-hover px-3 py-1.5 text-sm font-medium hover:bg-accent hover:text-white disabled:opacity-60"
    >
      {icon}
      <span className="hidden md:inline">{label}</span>
    </button>
  );
}

function IconButton({ title, onClick, children }: { title: string; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      className="shrink-0 rounded-full p-2 text-text-secondary hover:bg-surface-hover hover:text-text-primary"
    >
      {children}
    </button>
  );
}
